// bench/web/cpu.mjs: the processor time this program's descendants (the browser's processes and
// its Xvfb) take, thread by thread, from /proc: a snapshot now, and what two snapshots differ by,
// grouped by process and thread name (the names WebKit, Mesa and Firefox give their threads); and
// the load they and the busy loops beside them make, the threads running or waiting to run on
// average (from each thread's schedstat), which is the load average of a machine that runs only
// them; and how busy the processors this program may use were, whoever kept them busy. Also the
// busy loops themselves, and the machine's load average.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';

const TICK_MS = 10;  // USER_HZ is 100 on Linux

function read(path) {
  try {
    return readFileSync(path, 'utf8');
  } catch {
    return null;
  }
}

// The fields after a /proc stat line's name, and the name.
function parse(stat) {
  const close = stat.lastIndexOf(')');
  return {
    name: stat.slice(stat.indexOf('(') + 1, close), fields: stat.slice(close + 2).split(' '),
  };
}

// n busy loops beside the browser, children of this program: their pids (the snapshots' loops,
// left out of the browser's processor time) and stop().
export function busyLoops(n) {
  const loops = [];
  for (let i = 0; i < n; i++)
    loops.push(spawn(process.execPath, ['-e', 'for (;;) {}'], { stdio: 'ignore' }));
  return {
    pids: new Set(loops.map((loop) => loop.pid)),
    stop: () => loops.forEach((loop) => loop.kill()),
  };
}

// The machine's load averages of the last 1, 5 and 15 minutes.
export function loadAverage() {
  return read('/proc/loadavg').split(' ').slice(0, 3).join(' ');
}

// Every thread of the descendants of this process: id -> {group, ticks, runnable, loop}; loop for
// the threads of the busy loops' pids, whose time counts in the load alone.
export function snapshot(loops = new Set()) {
  const parent = new Map();
  const names = new Map();
  for (const pid of readdirSync('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    const stat = read(`/proc/${pid}/stat`);
    if (!stat) continue;
    const { name, fields } = parse(stat);
    parent.set(pid, fields[1]);
    names.set(pid, name);
  }
  const self = String(process.pid);
  const mine = (pid) => {
    for (let p = pid, depth = 0; p && p !== '0' && depth < 50; p = parent.get(p), depth++)
      if (p === self) return true;
    return false;
  };
  const threads = new Map();
  for (const pid of parent.keys()) {
    if (pid === self || !mine(pid)) continue;
    let tids = [];
    try {
      tids = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of tids) {
      const stat = read(`/proc/${pid}/task/${tid}/stat`);
      if (!stat) continue;
      const { name, fields } = parse(stat);
      // Threads of one pool differ only by their numbers (llvmpipe-0, Thread<12>): one group.
      const group = `${names.get(pid)}: ${name.replace(/\d+/g, 'N')}`;
      // Nanoseconds on a processor and waiting for one.
      const [run, wait] = (read(`/proc/${pid}/task/${tid}/schedstat`) || '0 0').split(' ');
      threads.set(`${pid}/${tid}`, {
        group, ticks: Number(fields[11]) + Number(fields[12]), runnable: Number(run) + Number(wait),
        loop: loops.has(Number(pid)),
      });
    }
  }
  return { at: process.hrtime.bigint(), threads, processors: processorTimes() };
}

// The processors this program may run on (taskset's), each with its busy and all jiffies so far.
function processorTimes() {
  const allowed = new Set();
  const list = read('/proc/self/status').match(/^Cpus_allowed_list:\s*(.*)$/m)[1];
  for (const part of list.split(',')) {
    const [from, to = from] = part.split('-').map(Number);
    for (let cpu = from; cpu <= to; cpu++) allowed.add(`cpu${cpu}`);
  }
  const times = new Map();
  for (const line of read('/proc/stat').split('\n')) {
    const [name, ...fields] = line.split(/\s+/);
    if (!allowed.has(name)) continue;
    const values = fields.slice(0, 8).map(Number);
    const all = values.reduce((a, b) => a + b, 0);
    // Idle and waiting for input or output.
    times.set(name, { busy: all - values[3] - values[4], all });
  }
  return times;
}

// Between two snapshots: the milliseconds of processor time the browser took, in all and by
// group, largest first; and the load, busy loops included.
export function spent(before, after) {
  const groups = new Map();
  let total = 0;
  let runnable = 0;
  for (const [id, { group, ticks, runnable: now, loop }] of after.threads) {
    const earlier = before.threads.get(id);
    runnable += now - (earlier?.runnable ?? 0);
    const ms = (ticks - (earlier?.ticks ?? 0)) * TICK_MS;
    if (loop || ms <= 0) continue;
    total += ms;
    groups.set(group, (groups.get(group) ?? 0) + ms);
  }
  const load = runnable / Number(after.at - before.at);
  // How busy those processors were, whoever kept them busy: 1 for each that never idled.
  let busy = 0;
  for (const [name, { busy: now, all }] of after.processors) {
    const then = before.processors.get(name);
    busy += (now - then.busy) / Math.max(1, all - then.all);
  }
  return { total, load, busy, groups: [...groups].sort((a, b) => b[1] - a[1]) };
}

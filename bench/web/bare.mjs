// bench/web/bare.mjs: the bare page's ways of showing a 1280x720 frame from a WebAssembly module's
// memory (bench/web/bare.js), measured in the engines named, each way once a round, with the load
// average beside each engine's runs and the processor time the browser's processes took a frame.
// Builds the page's module with emcc into build-web/bench/ first. Run by hand, not a test.
//
//   (cd bench/web && npm ci)
//   taskset -c 0,1 node bench/web/bare.mjs [--engines chromium,firefox,webkit] [--ways sdl,view]
//        [--rounds 3] [--seconds 4] [--load N] [--throttle RATE] [--chromium-gpu 1] [--style CSS]
//        [--window 1400x900] [--webkit-args 'ARG ...']
//
// taskset keeps the browser (and everything this starts) on two processors, as on a two-core
// machine. --load N keeps N busy loops running beside it on the same processors; --throttle slows
// Chromium's processor that many times (DevTools' CPU throttling); --chromium-gpu 1 lets Chromium
// draw WebGL in software; --style gives the canvas a CSS text; --window sizes the browser's window
// (its page in the headless engines); --webkit-args gives MiniBrowser more options of its own.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { busyLoops, loadAverage, snapshot, spent } from './cpu.mjs';
import { open } from './engines.mjs';
import { engineOptions, parse } from './options.mjs';
import { typeOf } from '../../web/serve.mjs';

const here = fileURLToPath(new URL('.', import.meta.url));
const out = join(here, '../../build-web/bench');
const options = parse({
  engines: 'chromium,firefox,webkit', ways: '', rounds: '3', seconds: '4', load: '0', throttle: '0',
  'chromium-gpu': '0', style: '', window: '1400x900', 'webkit-args': '',
}, 'node bench/web/bare.mjs [--engines LIST] [--ways LIST] [--rounds N] [--seconds N] [--load N] ' +
  '[--throttle RATE] [--chromium-gpu 1] [--style CSS] [--window WxH] [--webkit-args ARGS]');

mkdirSync(out, { recursive: true });
execFileSync('emcc', ['-O2', join(here, 'frame.c'), '-o', join(out, 'frame.js'),
  '-sENVIRONMENT=web', '-sALLOW_MEMORY_GROWTH=1', '-sINITIAL_MEMORY=64MB',
  '-sEXPORTED_FUNCTIONS=_make_frame,_draw'],
{ stdio: 'inherit', env: { ...process.env, NODE_PATH: '/usr/share/nodejs' } });
for (const file of ['bare.html', 'bare.js']) copyFileSync(join(here, file), join(out, file));

// The busy loops: children of this program, left out of the browser's processor time.
const loops = busyLoops(Number(options.load));

// The page's files; the marks the page posts as each run's measured seconds begin and end (the
// browser's processor time is read then); the one result each page posts at its end.
let delivered = null;
let marks = [];
const server = createServer((request, response) => {
  if (request.method === 'POST' && request.url === '/mark') {
    marks.push(snapshot(loops.pids));
    request.resume();
    response.end('ok');
    return;
  }
  if (request.method === 'POST') {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => {
      response.end('ok');
      delivered?.(JSON.parse(body));
    });
    return;
  }
  const name = new URL(request.url, 'http://x').pathname.slice(1) || 'bare.html';
  try {
    const data = readFileSync(join(out, name.replace(/[^\w.]/g, '')));
    response.writeHead(200, { 'content-type': typeOf(name) });
    response.end(data);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const port = server.address().port;

const f = (n, d = 1) => (n === undefined ? '' : n.toFixed(d));
try {
  for (const engine of options.engines.split(',')) {
    const query = new URLSearchParams({ rounds: options.rounds, seconds: options.seconds });
    if (options.ways) query.set('ways', options.ways);
    if (options.style) query.set('style', options.style);
    const before = loadAverage();
    marks = [];
    const result = new Promise((done) => (delivered = done));
    const browser = await open(engine, `http://127.0.0.1:${port}/bare.html?${query}`,
      { ...engineOptions(options), chromiumGpu: options['chromium-gpu'] === '1' });
    const { agent, results } = await result;
    await browser.close();
    console.log(`\n${engine}: ${agent}\nload average before ${before}, after ${loadAverage()}` +
      `${options.load !== '0' ? `, ${options.load} busy loops beside` : ''}` +
      `${options.throttle !== '0' ? `, processor slowed ${options.throttle}x` : ''}`);
    console.log('| way | round | frames/s | shown/s | main thread ms a frame | steps ms | ' +
      'gap median, p95 ms | processor ms a frame: all (largest threads) | ' +
      'our load, processors busy |');
    console.log('|---|---|---|---|---|---|---|---|---|');
    const byWay = new Map();
    for (const r of results) {
      if (r.error) {
        console.log(`| ${r.way} | ${r.round} | ${r.error} | | | | | |`);
        continue;
      }
      // Each run that set up marked its beginning and end, in order.
      const cpu = spent(marks.shift(), marks.shift());
      const frames = r.frames;
      const threads = cpu.groups.slice(0, 3).map(([g, ms]) => `${g} ${f(ms / frames)}`).join(', ');
      const steps = Object.entries(r.steps).map(([k, v]) => `${k} ${f(v, 2)}`).join(', ');
      console.log(`| ${r.way} | ${r.round} | ${f(r.fps)} | ${f(r.shown)} | ${f(r.showMs, 2)} | ` +
        `${steps} | ${f(r.gapMedian)}, ${f(r.gapP95)} | ${f(cpu.total / frames)} (${threads}) | ` +
        `${f(cpu.load, 2)}, ${f(cpu.busy, 2)} |`);
      if (!byWay.has(r.way)) byWay.set(r.way, []);
      byWay.get(r.way).push({
        fps: r.shown ?? r.fps, main: r.showMs, cpu: cpu.total / frames, load: cpu.load,
        busy: cpu.busy,
      });
    }
    // The medians of the rounds, way by way.
    const median = (runs, key) =>
      runs.map((run) => run[key]).sort((a, b) => a - b)[runs.length >> 1];
    console.log(`\n${engine}, medians of ${options.rounds} rounds:`);
    console.log('| way | frames/s | main thread ms a frame | processor ms a frame | our load | ' +
      'processors busy |');
    console.log('|---|---|---|---|---|---|');
    for (const [way, runs] of byWay)
      console.log(`| ${way} | ${f(median(runs, 'fps'))} | ${f(median(runs, 'main'), 2)} | ` +
        `${f(median(runs, 'cpu'))} | ${f(median(runs, 'load'), 2)} | ` +
        `${f(median(runs, 'busy'), 2)} |`);
  }
} finally {
  loops.stop();
  server.close();
}

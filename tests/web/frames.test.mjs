// tests/web/frames.test.mjs: the frame rate the engine keeps, on the start screen and in play,
// counted in the page over a few seconds of each: the game's frames put on the canvas, the
// browser's animation frames, and the game's own pass time. The figures are printed with the
// engine's version, the processor and the load average, since the machine may be shared; the only
// check is a floor far below any engine's rate on a sound build, which a game that stalls misses.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
import { test } from 'node:test';
import { engine } from './engine.mjs';
import { browserForFile, need, openGame, playing, waitForCanvas } from './lib.mjs';

const browser = browserForFile();
const SECONDS = Number(process.env.FOURFALL_FRAME_SECONDS || 4);
// Frames a second that any engine keeps even on a busy machine.
const FLOOR = 5;

// Counts the browser's animation frames and notes each of the game's frames with its pass time.
function countFrames() {
  const counted = { animation: 0, passes: [] };
  window.fourfallCounted = counted;
  const tick = () => {
    ++counted.animation;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  window.fourfall = window.fourfall || {};
  window.fourfall.onFrame = (n, ms) => counted.passes.push(ms);
}

// The rates over the next few seconds of the page, by the page's clock.
async function measure(page) {
  const read = () => page.evaluate(() => ({
    now: performance.now(),
    frames: window.fourfall.frames,
    animation: window.fourfallCounted.animation,
    passes: window.fourfallCounted.passes.length,
  }));
  const from = await read();
  await page.waitForTimeout(SECONDS * 1000);
  const to = await read();
  const seconds = (to.now - from.now) / 1000;
  const passes = await page.evaluate(([a, b]) => window.fourfallCounted.passes.slice(a, b),
    [from.passes, to.passes]);
  const mean = passes.reduce((sum, ms) => sum + ms, 0) / Math.max(passes.length, 1);
  return {
    frames: (to.frames - from.frames) / seconds,
    animation: (to.animation - from.animation) / seconds,
    pass: mean,
  };
}

const processor = () => {
  const model = readFileSync('/proc/cpuinfo', 'utf8').match(/model name\s*:\s*(.*)/)?.[1];
  return `${model ?? cpus()[0]?.model}, ${cpus().length} processors`;
};

test(`frames a second on the start screen and in play, ${SECONDS} s each`, async (t) => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'),
    { scripts: [countFrames] });
  const start = await measure(page);
  const startLoad = loadavg()[0];
  await page.click('#canvas');
  await page.keyboard.press('Enter');
  await waitForCanvas(page, playing, 'the status line');
  const play = await measure(page);
  const playLoad = loadavg()[0];
  const f = (n) => n.toFixed(1);
  const line = (what, m, load) => `${what}: ${f(m.frames)} game frames/s, ${f(m.animation)} ` +
    `animation frames/s, pass ${m.pass.toFixed(2)} ms mean, load average ${load.toFixed(2)}`;
  console.log(`frame rate in ${await engine.version(browser())} on ${processor()}\n` +
    `  ${line('start screen', start, startLoad)}\n  ${line('playing', play, playLoad)}`);
  t.diagnostic(`start ${f(start.frames)}, playing ${f(play.frames)} frames a second`);
  for (const [what, m] of [['the start screen', start], ['play', play]])
    assert.ok(m.frames >= FLOOR, `${what}: only ${f(m.frames)} frames a second`);
  assert.deepEqual(problems, []);
});

// scripts/web_measure.mjs: measures the browser build in the system's headless Chromium and the
// desktop's frames beside it, in one run, and prints a table. Run by hand on an idle machine, not
// a test: it asserts nothing but that it could measure.
//
//   (cd tests/web && npm ci)      # once: playwright-core from the lock file
//   node scripts/web_measure.mjs [--site build-web/site] [--bench build/bin/fourfall-bench]
//                                [--seconds 5]
//
// - the first frame on the canvas, from navigation start, with a cold cache (a fresh profile);
// - the bytes the page downloads, all requests, as served (no compression);
// - frames a second on the start, playing and game-over screens, counted in the page;
// - the time of a pass of the main loop in the browser (the page's onFrame ms) beside the
//   desktop's drawing of the same screen plus one presentation (fourfall-bench, a Release build,
//   SDL's dummy driver, the widest lanes on two threads), and their ratio; and the browser pass
//   against the desktop's literal Morph (BM_MorphReference) of the same run.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  launch, nextFrames, openPage, playToGameOver, playing, waitForCanvas, waitFrames,
} from '../tests/web/lib.mjs';
import { serve } from '../web/serve.mjs';

const root = fileURLToPath(new URL('..', import.meta.url));
const options = { site: 'build-web/site', bench: 'build/bin/fourfall-bench', seconds: '5' };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options) || process.argv[i + 1] === undefined) {
    console.error('usage: node scripts/web_measure.mjs [--site DIR] [--bench PROGRAM] ' +
      '[--seconds N]');
    process.exit(2);
  }
  options[name] = process.argv[i + 1];
}
const site = resolve(root, options.site);
const bench = resolve(root, options.bench);
const seconds = Number(options.seconds);
for (const file of [`${site}/index.html`, bench])
  if (!existsSync(file)) throw new Error(`${file} is missing`);

// Every frame's number, its pass time and when it came, kept by the page.
function keepFrames() {
  const log = [];
  window.fourfallLog = log;
  window.fourfall = window.fourfall || {};
  window.fourfall.onFrame = (n, ms) => log.push([n, ms, performance.now()]);
}

// Frames a second and pass times over the next few seconds of the page.
async function measureScreen(page) {
  const from = await page.evaluate(() => window.fourfallLog.length);
  await page.waitForTimeout(seconds * 1000);
  const log = (await page.evaluate(() => window.fourfallLog)).slice(from);
  const times = log.map((entry) => entry[1]).sort((a, b) => a - b);
  const span = (log[log.length - 1][2] - log[0][2]) / 1000;
  return {
    fps: (log.length - 1) / span,
    mean: times.reduce((a, b) => a + b, 0) / times.length,
    median: times[Math.floor(times.length / 2)],
    p95: times[Math.floor(times.length * 0.95)],
    max: times[times.length - 1],
  };
}

// The desktop's drawing of each screen and one presentation, in ms, from the frame bench.
function desktopTimes() {
  // The bench writes its progress lines on the standard output; the figures go to a file.
  const dir = mkdtempSync(join(tmpdir(), 'fourfall-measure-'));
  const out = join(dir, 'bench.json');
  execFileSync(bench, [
    '--benchmark_filter=^BM_((StartFrame|PlayingFrame|GameOverFrame)/threads:2/width:0' +
      '/real_time|PresentOnly|MorphReference)$',
    '--benchmark_min_time=1', `--benchmark_out=${out}`, '--benchmark_out_format=json',
  ], { env: { ...process.env, SDL_VIDEODRIVER: 'dummy' }, stdio: ['ignore', 'ignore', 'inherit'] });
  const results = JSON.parse(readFileSync(out, 'utf8'));
  rmSync(dir, { recursive: true });
  const ms = {};
  for (const run of results.benchmarks) {
    const scale = { ns: 1e-6, us: 1e-3, ms: 1 }[run.time_unit];
    // The frames as the program draws them: the widest lanes, two threads.
    ms[run.name.split('/')[0]] = run.real_time * scale;
  }
  return ms;
}

const server = await serve(site);
const url = `http://127.0.0.1:${server.port}/`;
const browser = await launch();
try {
  const { page } = await openPage(browser);
  await page.addInitScript(keepFrames);
  let bytes = 0;
  const files = [];
  page.on('response', async (response) => {
    const size = (await response.body().catch(() => Buffer.alloc(0))).length;
    bytes += size;
    files.push([new URL(response.url()).pathname, size]);
  });
  // A fresh browser and context: nothing cached.
  await page.goto(url);
  await waitFrames(page, 2);
  const firstFrame = await page.evaluate(() => window.fourfallLog[0][2]);
  await page.waitForLoadState('networkidle');

  const start = await measureScreen(page);
  await page.keyboard.press('Enter');
  await waitForCanvas(page, playing, 'the status line');
  const play = await measureScreen(page);
  await playToGameOver(page);
  await nextFrames(page, 2);
  const over = await measureScreen(page);
  const desktop = desktopTimes();

  const load = execFileSync('uptime').toString().trim();
  const row = (cells) => `| ${cells.join(' | ')} |`;
  const f = (n, digits = 2) => n.toFixed(digits);
  console.log(`\n${load}`);
  console.log(`first frame on the canvas: ${f(firstFrame, 0)} ms after navigation start`);
  console.log(`downloaded: ${bytes} bytes (${files.map(([p, s]) => `${p} ${s}`).join(', ')})\n`);
  console.log(row(['screen', 'frames/s', 'browser pass ms (mean, median, p95, max)',
    'desktop draw + present ms', 'browser / desktop', 'browser / desktop literal Morph']));
  console.log(row(['---', '---', '---', '---', '---', '---']));
  const present = desktop.BM_PresentOnly;
  for (const [name, m, key] of [
    ['start', start, 'BM_StartFrame'], ['playing', play, 'BM_PlayingFrame'],
    ['game over', over, 'BM_GameOverFrame'],
  ]) {
    const d = desktop[key] + present;
    console.log(row([name, f(m.fps, 1), `${f(m.mean)}, ${f(m.median)}, ${f(m.p95)}, ${f(m.max)}`,
      `${f(desktop[key])} + ${f(present)} = ${f(d)}`, f(m.mean / d),
      f(m.mean / desktop.BM_MorphReference, 3)]));
  }
  console.log(`\ndesktop literal Morph (BM_MorphReference): ${f(desktop.BM_MorphReference)} ms`);
} finally {
  await browser.close();
  await server.close();
}

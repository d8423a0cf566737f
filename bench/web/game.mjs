// bench/web/game.mjs: the game itself in the engines named: when its first frame is on the canvas
// (from navigation start), then on the start screen and in play (a game started with Return and
// left to itself) frames a second, the pass's time, the time in the canvas's putImageData and the
// processor time the browser's processes took a frame, with the load average beside each run.
// The site is served with one script of ours put first in its page, which logs every frame
// through the page's own hook. Run by hand, not a test.
//
//   (cd bench/web && npm ci)
//   taskset -c 0,1 node bench/web/game.mjs [--site build-web/site] [--engines LIST] [--runs 3]
//        [--seconds 5] [--load N] [--throttle RATE] [--context JSON] [--style CSS]
//        [--window 1400x900] [--webkit-args 'ARG ...'] [--one-pixel 1]
//
// taskset, --load, --throttle, --window and --webkit-args as for bench/web/bare.mjs; --context
// gives attributes that every 2D context of the page is asked for beneath its own (to try them on
// a build that asks for none); --style adds a style sheet's text at the end of the page's head (to
// try what the page around the canvas costs); --one-pixel 1 lets the page's putImageData put only
// the frame's first pixel, so that the game runs as ever but the canvas changes in one pixel a
// frame: what the page would cost the engine, pass and all, if showing a frame cost nothing.
import { readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { busyLoops, loadAverage, snapshot, spent } from './cpu.mjs';
import { open } from './engines.mjs';
import { engineOptions, parse } from './options.mjs';
import { sleep, waitInPage } from '../../tests/web/engines/actions.mjs';
import { typeOf } from '../../web/serve.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const options = parse({
  site: 'build-web/site', engines: 'chromium,firefox,webkit', runs: '3', seconds: '5', load: '0',
  throttle: '0', context: 'null', style: '', window: '1400x900', 'webkit-args': '',
  'one-pixel': '0',
}, 'node bench/web/game.mjs [--site DIR] [--engines LIST] [--runs N] [--seconds N] [--load N] ' +
  '[--throttle RATE] [--context JSON] [--style CSS] [--window WxH] [--webkit-args ARGS] ' +
  '[--one-pixel 1]');
const site = resolve(root, options.site);
const seconds = Number(options.seconds);
JSON.parse(options.context);

// Put first in the page: every frame's number, pass time, time and putImageData time.
const logger = `<script>
(() => {
  const log = [];
  let put = 0;
  window.benchLog = log;
  window.fourfall = { onFrame: (n, ms) => { log.push([n, ms, performance.now(), put]); put = 0; } };
  const asked = ${options.context};
  if (asked) {
    const getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, attributes) {
      return getContext.call(this, kind, kind === '2d' ? { ...asked, ...attributes } : attributes);
    };
  }
  const original = CanvasRenderingContext2D.prototype.putImageData;
  const onePixel = ${options['one-pixel'] === '1'};
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const t = performance.now();
    original.apply(this, onePixel ? [args[0], 0, 0, 0, 0, 1, 1] : args);
    put += performance.now() - t;
  };
})();
</script>`;

const server = createServer((request, response) => {
  let name = decodeURIComponent(new URL(request.url, 'http://x').pathname);
  if (name.endsWith('/')) name += 'index.html';
  try {
    if (name.includes('..')) throw new Error('outside the site');
    let data = readFileSync(join(site, name));
    if (name === '/index.html') {
      data = data.toString().replace('<head>', `<head>${logger}`)
        .replace('</head>', `<style>${options.style}</style></head>`);
    }
    response.writeHead(200, {
      'content-type': typeOf(name),
      'cache-control': 'no-store',
    });
    response.end(data);
  } catch {
    response.writeHead(404);
    response.end();
  }
});
await new Promise((done) => server.listen(0, '127.0.0.1', done));
const url = `http://127.0.0.1:${server.address().port}/`;

const loops = busyLoops(Number(options.load));
const f = (n, d = 1) => n.toFixed(d);

// Waits a minute at most until the script's value in the page is true.
const waitFor = (browser, script, what) =>
  waitInPage(browser, script, null, { what: `no ${what}`, timeout: 60000 });

// The frames of the next seconds: frames a second, mean and median pass, mean put, processor.
async function measure(browser) {
  const from = await browser.evaluate('window.benchLog.length');
  const before = snapshot(loops.pids);
  await sleep(seconds * 1000);
  const cpu = spent(before, snapshot(loops.pids));
  const log = (await browser.evaluate('window.benchLog')).slice(from);
  const passes = log.map((e) => e[1]).sort((a, b) => a - b);
  const mean = (values) => values.reduce((a, b) => a + b, 0) / values.length;
  return {
    fps: (log.length - 1) * 1000 / (log[log.length - 1][2] - log[0][2]),
    pass: mean(passes), median: passes[passes.length >> 1], put: mean(log.map((e) => e[3])),
    cpu: cpu.total / log.length, load: cpu.load, busy: cpu.busy,
    top: cpu.groups.slice(0, 4).map(([g, ms]) => `${g} ${f(ms / log.length)}`),
  };
}

const cell = (m) => `${f(m.fps)}, ${f(m.pass, 2)} (${f(m.median, 2)}), ${f(m.put, 2)}; ` +
  `${f(m.cpu)} (${m.top.join(', ')}); ${f(m.load, 2)}, ${f(m.busy, 2)}`;
try {
  console.log('| engine | run | load average | first frame ms | start: frames/s, pass mean ' +
    '(median), put ms; processor ms a frame (largest); our load, processors busy | ' +
    'play: the same |');
  console.log('|---|---|---|---|---|---|');
  for (const engine of options.engines.split(','))
    for (let run = 0; run < Number(options.runs); run++) {
      const before = loadAverage();
      const browser = await open(engine, url, engineOptions(options));
      try {
        await waitFor(browser, '(window.fourfall && window.fourfall.frames) >= 2', 'frames');
        const first = await browser.evaluate('window.benchLog[0][2]');
        await sleep(1000);
        const start = await measure(browser);
        await browser.evaluate("document.getElementById('canvas').focus()");
        await browser.press('Enter');
        await waitFor(browser, "window.fourfall.state === 'playing'", 'game');
        await sleep(500);
        const play = await measure(browser);
        console.log(`| ${engine} | ${run} | ${before} to ${loadAverage()} | ${f(first, 0)} | ` +
          `${cell(start)} | ${cell(play)} |`);
      } finally {
        await browser.close();
      }
    }
  console.log(`${options.load !== '0' ? `${options.load} busy loops beside; ` : ''}` +
    `${options.throttle !== '0' ? `Chromium's processor slowed ${options.throttle}x; ` : ''}` +
    `seconds a screen: ${seconds}`);
} finally {
  loops.stop();
  server.close();
}

// tests/web/engines/webkit.mjs: WebKitGTK's MiniBrowser through WebKitWebDriver, over plain
// WebDriver (the classic HTTP protocol), on the X display in DISPLAY (tests/web/run.sh starts an
// Xvfb). Each page is a session of its own: a driver, a browser and an empty profile.
//
// WebKitWebDriver has no console log and no script run before the page's own, so every page goes
// through a small proxy of ours: it puts the init scripts at the top of each HTML document it
// passes on (with one that keeps the page's errors for the tests to collect), and notes the
// requests that fail or come back with an HTTP error.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { request as httpRequest, createServer } from 'node:http';
import { keyActions, sleep, started, WebDriverPage } from './actions.mjs';

export const name = 'webkit';
// What WebKitWebDriver and MiniBrowser cannot emulate.
export const lacks = {
  touch: 'no touch screen: WebDriver classic here has no touch input and MiniBrowser no way to '
    + 'report one',
  pixelRatio: 'no device pixel ratio but the display\'s (1)',
  narrow: 'no window narrower than 447 CSS pixels',
};

const driverProgram = process.env.FOURFALL_WEBKIT_DRIVER || 'WebKitWebDriver';
const browserProgram = process.env.FOURFALL_MINIBROWSER ||
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';
const NARROWEST = 447;

export function launch() {
  assert.ok(process.env.DISPLAY,
    'WebKit needs an X display: run the tests through tests/web/run.sh');
  const pages = new Set();
  return {
    pages,
    async close() {
      await Promise.all([...pages].map((close) => close()));
    },
  };
}

export async function version() {
  const out = spawnSync(browserProgram, ['--version'], { encoding: 'utf8' });
  return `WebKitGTK ${(out.stdout || out.stderr).trim().replace(/^.*?(\d[\d.]+).*$/s, '$1')}`;
}

// Keeps the page's console errors, uncaught errors and unhandled rejections, and its console
// warnings, for the tests to collect with each evaluate.
function keepProblems() {
  const kept = [];
  window.__fourfallProblems = kept;
  const error = console.error;
  console.error = function (...args) {
    kept.push(`console error: ${args.map(String).join(' ')}`);
    return error.apply(this, args);
  };
  const warn = console.warn;
  console.warn = function (...args) {
    kept.push(`warning: ${args.map(String).join(' ')}`);
    return warn.apply(this, args);
  };
  window.addEventListener('error', (e) => kept.push(`page error: ${e.message}`));
  window.addEventListener('unhandledrejection',
    (e) => kept.push(`page error: ${e.reason?.message ?? e.reason}`));
}

const source = (script, arg) => `(${script})(${JSON.stringify(arg) ?? ''});`;

// A forward proxy for the browser's plain http requests, on a free port of 127.0.0.1.
async function startProxy(scripts, problems) {
  const server = createServer((request, response) => {
    const url = request.url;
    // The browser's own look for a newer service worker, and the requests of the worker itself
    // (its install's downloads, whose referrer is the worker's script), are not the page's: the
    // other engines do not report them among the page's either.
    const page = request.headers['service-worker'] !== 'script' &&
      !/\/sw\.js$/.test(request.headers.referer ?? '');
    const headers = { ...request.headers };
    delete headers['proxy-connection'];
    // Bodies come back plain, so that a page can be opened up.
    delete headers['accept-encoding'];
    const upstream = httpRequest(url, { method: request.method, headers }, (answer) => {
      if (page && answer.statusCode >= 400) problems.push(`HTTP ${answer.statusCode}: ${url}`);
      const html = /^text\/html/.test(answer.headers['content-type'] ?? '');
      if (!html || answer.statusCode !== 200) {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
        return;
      }
      const parts = [];
      answer.on('data', (part) => parts.push(part));
      answer.on('end', () => {
        const tag = `<script>${scripts.map(([s, a]) => source(s, a)).join('\n')}</script>`;
        const text = Buffer.concat(parts).toString('utf8');
        const head = /<head[^>]*>/i.exec(text);
        const body = head ? text.slice(0, head.index + head[0].length) + tag +
          text.slice(head.index + head[0].length) : tag + text;
        const out = { ...answer.headers, 'content-length': Buffer.byteLength(body) };
        delete out['transfer-encoding'];
        response.writeHead(200, out);
        response.end(body);
      });
    });
    // A server that is gone is a network that fails: the browser sees its connection drop.
    upstream.on('error', (error) => {
      if (page) problems.push(`request failed: ${url} ${error.code}`);
      response.destroy();
    });
    request.pipe(upstream);
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  return server;
}

// A free port of 127.0.0.1 for the driver (taken from the system, then let go).
async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

// Calls the driver; an answer that is a WebDriver error fails with its message.
export async function call(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await response.json();
  if (!response.ok)
    throw new Error(`WebDriver ${method} ${path}: ${json.value?.error}: ${json.value?.message}`);
  return json.value;
}

// A driver and its browser with one session, or a failure of the engine's start-up itself; base
// is the session's address. Options: proxyPort (the browser's http proxy, on 127.0.0.1), args
// (more of MiniBrowser's own options), env (the driver's environment, DISPLAY included).
export async function startSession({ proxyPort, args = [], env = process.env }) {
  const port = await freePort();
  const driver = spawn(driverProgram, [`--port=${port}`],
    { stdio: ['ignore', 'ignore', 'pipe'], env });
  let said = '';
  driver.stderr.on('data', (part) => (said += part));
  const base = `http://127.0.0.1:${port}`;
  try {
    for (let tries = 0; ; ++tries) {
      if (driver.exitCode !== null) throw new Error(`WebKitWebDriver ended: ${said}`);
      const ready = await fetch(`${base}/status`).then((r) => r.ok, () => false);
      if (ready) break;
      if (tries >= 100) throw new Error('WebKitWebDriver did not answer within 5 s');
      await sleep(50);
    }
    const session = await call(base, 'POST', '/session', {
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary: browserProgram, args: ['--automation', ...args] },
          ...(proxyPort ? { proxy: { proxyType: 'manual', httpProxy: `127.0.0.1:${proxyPort}` } }
            : {}),
        },
      },
    });
    return { driver, base: `${base}/session/${session.sessionId}` };
  } catch (error) {
    driver.kill();
    throw error;
  }
}

class Page extends WebDriverPage {
  constructor(base, problems, warnings) {
    super();
    this.base = base;
    this.problems = problems;
    this.warnings = warnings;
  }

  call(method, path, body) {
    return call(this.base, method, path, body);
  }

  actions(actions) {
    return this.call('POST', '/actions', { actions });
  }

  async goto(url) {
    await this.collect();
    await this.call('POST', '/url', { url });
  }

  async reload() {
    await this.collect();
    await this.call('POST', '/refresh', {});
  }

  url() {
    return this.call('GET', '/url');
  }

  // Moves the errors the page kept into the test's list.
  async collect() {
    const kept = await this.run(() => (window.__fourfallProblems || []).splice(0))
      .catch(() => []);
    if (!Array.isArray(kept)) return;
    for (const line of kept) {
      if (line.startsWith('warning: ')) this.warnings.push(line.slice('warning: '.length));
      else this.problems.push(line);
    }
  }

  async run(script, arg) {
    const body = typeof script === 'function' ? `(${script})(arguments[0])` : `(${script})`;
    const wrapped = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => ${typeof script === 'function' ? body : `(() => ${body})()`})
        .then((value) => done({ value: value === undefined ? null : value }),
              (error) => done({ error: String(error && error.stack || error) }));`;
    const answer = await this.call('POST', '/execute/async',
      { script: wrapped, args: [arg ?? null] });
    if (answer && 'error' in answer) throw new Error(`in the page: ${answer.error}`);
    return answer?.value;
  }

  async evaluate(script, arg) {
    const value = await this.run(script, arg);
    await this.collect();
    return value;
  }

  // The window is sized so that its inside, the viewport, has the size asked for.
  async setViewportSize({ width, height }) {
    assert.ok(width >= NARROWEST, `WebKit has ${lacks.narrow}`);
    let inner = await this.run(() => [innerWidth, innerHeight]);
    let outer = await this.call('GET', '/window/rect');
    for (let tries = 0; tries < 3 && (inner[0] !== width || inner[1] !== height); ++tries) {
      outer = await this.call('POST', '/window/rect', {
        width: outer.width + width - inner[0], height: outer.height + height - inner[1],
      });
      await sleep(50);
      inner = await this.run(() => [innerWidth, innerHeight]);
    }
    assert.deepEqual(inner, [width, height], 'the WebKit window could not be given that size');
  }
}

export async function openPage(browser, { viewport, serviceWorkers, initScripts }) {
  const problems = [];
  const warnings = [];
  const scripts = [[keepProblems]];
  // As Playwright's serviceWorkers: 'block': the page plays online only, as where they are off.
  if (serviceWorkers !== 'allow')
    scripts.push([() => (navigator.serviceWorker.register = () => Promise.resolve(undefined))]);
  scripts.push(...initScripts);
  const proxy = await startProxy(scripts, problems);
  const { driver, base } = await started('webkit',
    () => startSession({ proxyPort: proxy.address().port }));
  const page = new Page(base, problems, warnings);
  await page.call('POST', '/timeouts', { script: 300000, pageLoad: 60000 });
  await page.call('POST', '/url', { url: 'about:blank' });
  await page.setViewportSize(viewport);
  let closed = false;
  const close = async () => {
    if (closed) return;
    closed = true;
    browser.pages.delete(close);
    await page.call('DELETE', '').catch(() => {});
    driver.kill();
    proxy.closeAllConnections();
    await new Promise((done) => proxy.close(done));
  };
  browser.pages.add(close);
  return { context: { close }, page, problems, warnings };
}

export function pressArrows(page, keys) {
  return page.actions(keyActions(keys));
}

export function touch() {
  assert.fail(`WebKit has ${lacks.touch}`);
}

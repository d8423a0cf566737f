// bench/web/engines.mjs: opens a URL in one of the three browser engines of this machine and
// closes it again: headless Chromium through playwright-core (with its processor slowed on
// request), Firefox ESR headless through puppeteer-core over WebDriver BiDi, and WebKitGTK's
// MiniBrowser through WebKitWebDriver under an Xvfb of its own. The packages come from this
// folder's package.json: (cd bench/web && npm ci) first.
import { spawn } from 'node:child_process';
import { createServer } from 'node:net';

const MINIBROWSER = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// A free port of 127.0.0.1.
function freePort() {
  return new Promise((done, failed) => {
    const server = createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
    server.on('error', failed);
  });
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// An Xvfb on a display it picks itself; resolves to { display, stop }.
function startXvfb() {
  return new Promise((done, failed) => {
    const xvfb = spawn('Xvfb',
      ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-noreset', '-nolisten', 'tcp'],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    let text = '';
    xvfb.stdout.on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) done({ display: `:${text.trim()}`, stop: () => xvfb.kill() });
    });
    xvfb.on('exit', (code) => failed(new Error(`Xvfb ended (${code})`)));
  });
}

// WebDriver's classic commands over HTTP.
async function webdriver(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method, headers: { 'content-type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

// Opens url in the engine; resolves to { evaluate(script), press(key), close() }: a script is an
// expression's text, evaluated in the page. Options: throttle (Chromium's processor slowed that
// many times), chromiumGpu (Chromium without --disable-gpu), width and height (the page's window,
// 1400x900 unless given), webkitArgs (more of MiniBrowser's own options, such as its settings and
// --features: a player's page cannot choose them, so they only show where WebKit's time goes).
export async function open(engine, url, options = {}) {
  const width = options.width || 1400;
  const height = options.height || 900;
  if (engine === 'chromium') {
    const { chromium } = await import('playwright-core');
    const args = ['--headless', '--no-sandbox', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'];
    // As the browser tests launch it, unless asked to let it draw WebGL in software (SwiftShader).
    if (!options.chromiumGpu) args.push('--disable-gpu');
    const browser = await chromium.launch({
      executablePath: '/usr/bin/chromium', headless: true, args,
    });
    const page = await browser.newPage({ viewport: { width, height } });
    if (options.throttle) {
      const session = await page.context().newCDPSession(page);
      await session.send('Emulation.setCPUThrottlingRate', { rate: options.throttle });
    }
    await page.goto(url);
    return {
      evaluate: (script) => page.evaluate(script),
      press: (key) => page.keyboard.press(key),
      close: () => browser.close(),
    };
  }
  if (engine === 'firefox') {
    const puppeteer = (await import('puppeteer-core')).default;
    const browser = await puppeteer.launch({
      browser: 'firefox', executablePath: '/usr/bin/firefox-esr', headless: true,
      args: [`--width=${width}`, `--height=${height}`],
      // Headless, with no graphics processor, Firefox offers WebGL only when told to.
      extraPrefsFirefox: { 'webgl.force-enabled': true },
    });
    const page = await browser.newPage();
    await page.setViewport({ width, height });
    await page.goto(url);
    return {
      evaluate: (script) => page.evaluate(script),
      press: (key) => page.keyboard.press(key),
      close: () => browser.close(),
    };
  }
  if (engine === 'webkit') {
    const xvfb = await startXvfb();
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`],
      { stdio: 'ignore', env: { ...process.env, DISPLAY: xvfb.display } });
    const base = `http://127.0.0.1:${port}`;
    for (let i = 0; ; i++) {
      try {
        await webdriver(base, 'GET', '/status');
        break;
      } catch (e) {
        if (i > 100) throw e;
        await sleep(100);
      }
    }
    const args = ['--automation', ...(options.webkitArgs || [])];
    const browserOptions = { binary: MINIBROWSER, args };
    const session = await webdriver(base, 'POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': browserOptions } },
    });
    const id = session.sessionId;
    // The other engines' size; a driver that cannot size its window measures at its own.
    await webdriver(base, 'POST', `/session/${id}/window/rect`, { width, height })
      .catch(() => {});
    await webdriver(base, 'POST', `/session/${id}/url`, { url });
    const command = (method, path, body) => webdriver(base, method, `/session/${id}${path}`, body);
    // WebDriver's own codes of the keys the measurements press.
    const keys = { Enter: '\uE007', ArrowDown: '\uE015' };
    const keyPress = (key) =>
      [{ type: 'keyDown', value: keys[key] }, { type: 'keyUp', value: keys[key] }];
    return {
      evaluate: (script) => command('POST', '/execute/sync',
        { script: `return (${script});`, args: [] }),
      press: (key) => command('POST', '/actions',
        { actions: [{ type: 'key', id: 'keys', actions: keyPress(key) }] }),
      close: async () => {
        await webdriver(base, 'DELETE', `/session/${id}`).catch(() => {});
        driver.kill();
        xvfb.stop();
      },
    };
  }
  throw new Error(`unknown engine ${engine}`);
}

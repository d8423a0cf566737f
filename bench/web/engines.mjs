// bench/web/engines.mjs: opens a URL in one of the three browser engines of this machine and
// closes it again: headless Chromium through playwright-core (with its processor slowed on
// request), Firefox ESR headless through puppeteer-core over WebDriver BiDi, and WebKitGTK's
// MiniBrowser through WebKitWebDriver under an Xvfb of its own, started by the browser tests' own
// calls (tests/web/engines/webkit.mjs). The packages come from this folder's package.json:
// (cd bench/web && npm ci) first.
import { spawn } from 'node:child_process';
import { keyActions, started } from '../../tests/web/engines/actions.mjs';
import { call, startSession } from '../../tests/web/engines/webkit.mjs';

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

// Playwright's page and puppeteer's take the measurements' calls alike.
function driven(browser, page) {
  return {
    evaluate: (script) => page.evaluate(script),
    press: (key) => page.keyboard.press(key),
    close: () => browser.close(),
  };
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
    return driven(browser, page);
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
    return driven(browser, page);
  }
  if (engine === 'webkit') {
    const xvfb = await startXvfb();
    // The driver and its session as the browser tests start them, but with no proxy of theirs.
    const { driver, base } = await started('webkit', () => startSession({
      args: options.webkitArgs || [], env: { ...process.env, DISPLAY: xvfb.display },
    }));
    const command = (method, path, body) => call(base, method, path, body);
    // The other engines' size; a driver that cannot size its window measures at its own.
    await command('POST', '/window/rect', { width, height }).catch(() => {});
    await command('POST', '/url', { url });
    return {
      evaluate: (script) => command('POST', '/execute/sync',
        { script: `return (${script});`, args: [] }),
      press: (key) => command('POST', '/actions', { actions: keyActions([key]) }),
      close: async () => {
        await command('DELETE', '').catch(() => {});
        driver.kill();
        xvfb.stop();
      },
    };
  }
  throw new Error(`unknown engine ${engine}`);
}

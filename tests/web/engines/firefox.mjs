// tests/web/engines/firefox.mjs: the system's Firefox ESR, headless, through puppeteer-core over
// WebDriver BiDi. Its page is a small wrapper that gives puppeteer's page the calls of
// tests/web/engine.mjs; keys, clicks and fingers go as WebDriver input actions.
import puppeteer from 'puppeteer-core';
import { keyActions, started, touchActions, WebDriverPage } from './actions.mjs';
import { watchProblems } from './problems.mjs';

export const name = 'firefox';
export const lacks = {};

const executablePath = process.env.FOURFALL_FIREFOX || '/usr/bin/firefox-esr';

// Firefox reports touch support only under a testing preference, which holds for the whole
// browser: a page with touch gets a browser of its own, with it set.
function start(touchPoints) {
  return puppeteer.launch({
    browser: 'firefox',
    executablePath,
    headless: true,
    extraPrefsFirefox: {
      // A touch screen's pointer is coarse and cannot hover (the pointer media queries' bits:
      // 1 coarse, 2 fine, 4 hover), as a phone's.
      ...(touchPoints ? {
        'dom.maxtouchpoints.testing.value': touchPoints,
        'ui.primaryPointerCapabilities': 1,
        'ui.allPointerCapabilities': 1,
      } : {}),
      // Without a sound device Firefox never starts an AudioContext; its stand-in device plays
      // to nowhere at the device's pace.
      'media.cubeb.force_mock_context': true,
      // Nothing that talks to the network by itself.
      'app.update.enabled': false,
      'browser.safebrowsing.malware.enabled': false,
      'browser.safebrowsing.phishing.enabled': false,
      'network.captive-portal-service.enabled': false,
      'network.connectivity-service.enabled': false,
    },
  });
}

export function launch() {
  return start(0);
}

export async function version(browser) {
  return `Firefox ${(await browser.version()).replace(/^firefox\//, '')}`;
}

// The page: puppeteer's, behind the few calls the tests make.
class Page extends WebDriverPage {
  constructor(page) {
    super();
    this.raw = page;
  }

  actions(actions) {
    return this.raw.mainFrame().browsingContext.performActions(actions);
  }

  goto(url) {
    return this.raw.goto(url, { waitUntil: 'load' });
  }

  reload() {
    return this.raw.reload({ waitUntil: 'load' });
  }

  url() {
    return this.raw.url();
  }

  evaluate(fn, arg) {
    return this.raw.evaluate(fn, arg);
  }

  setViewportSize({ width, height }) {
    return this.raw.setViewport({ width, height, deviceScaleFactor: this.ratio });
  }
}

export async function openPage(browser, { viewport, serviceWorkers, device = {}, initScripts }) {
  // A touch screen's page: a browser of its own, closed with its context.
  const own = device.hasTouch ? await started('firefox with touch', () => start(5)) : null;
  const context = await (own ?? browser).createBrowserContext();
  const raw = await context.newPage();
  const page = new Page(raw);
  page.ratio = device.deviceScaleFactor ?? 1;
  await page.setViewportSize(viewport);
  const { problems, warnings } = watchProblems(raw, 'warn');
  // As Playwright's serviceWorkers: 'block': the page plays online only, as where they are off.
  if (serviceWorkers !== 'allow')
    await raw.evaluateOnNewDocument(() => {
      navigator.serviceWorker.register = () => Promise.resolve(undefined);
    });
  for (const [script, arg] of initScripts) await raw.evaluateOnNewDocument(script, arg);
  const close = async () => {
    await context.close().catch(() => {});
    await own?.close();
  };
  return { context: { close }, page, problems, warnings };
}

export function pressArrows(page, keys) {
  return page.actions(keyActions(keys));
}

export function touch(page, kind, points) {
  return page.actions(touchActions(kind, points));
}

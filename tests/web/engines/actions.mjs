// tests/web/engines/actions.mjs: what the two WebDriver engines (Firefox over BiDi, WebKit over
// the classic protocol) share: the input actions both protocols take in the same form, the
// waiting and clicking built on a page's evaluate, and the page calls made of them.
import assert from 'node:assert/strict';

// WebDriver's key values for the keys the tests press by name; any other key is one character.
const KEYS = {
  Enter: '\uE007', Escape: '\uE00C', Tab: '\uE004', Space: ' ', Shift: '\uE008',
  Control: '\uE009', ArrowLeft: '\uE012', ArrowUp: '\uE013', ArrowRight: '\uE014',
  ArrowDown: '\uE015', F5: '\uE035', F11: '\uE03B',
};

function keyValue(name) {
  const value = KEYS[name] ?? (name.length === 1 ? name : null);
  assert.ok(value, `no WebDriver key value for ${name}`);
  return value;
}

// One key source's actions for keys pressed and released in order, each as Playwright names it:
// 'Enter', 'ArrowLeft', 'p', or a chord such as 'Control+r' (held in order, let go in reverse).
export function keyActions(keys) {
  const actions = [];
  for (const key of keys) {
    const parts = key.length > 1 && key.includes('+') ? key.split('+') : [key];
    const values = parts.map(keyValue);
    for (const value of values) actions.push({ type: 'keyDown', value });
    for (const value of values.reverse()) actions.push({ type: 'keyUp', value });
  }
  return [{ type: 'key', id: 'keyboard', actions }];
}

// A mouse click at a point of the viewport, in CSS pixels.
export function clickActions(x, y) {
  return [{
    type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
    actions: [
      { type: 'pointerMove', x: Math.round(x), y: Math.round(y), duration: 0 },
      { type: 'pointerDown', button: 0 },
      { type: 'pointerUp', button: 0 },
    ],
  }];
}

// Fingers on a touch screen, one input source each, that stay down between calls until lifted:
// start puts them down at their points, move draws them to new ones, end lifts them all.
export function touchActions(kind, points) {
  return points.map((point, i) => ({
    type: 'pointer', id: `finger${i + 1}`, parameters: { pointerType: 'touch' },
    actions: kind === 'end'
      ? [{ type: 'pointerUp', button: 0 }]
      : [
        { type: 'pointerMove', x: Math.round(point.x), y: Math.round(point.y), duration: 0 },
        ...(kind === 'start' ? [{ type: 'pointerDown', button: 0 }] : []),
      ],
  }));
}

// The centre of the first element a selector finds, in viewport CSS pixels, once it is in view.
export async function centreOf(page, selector) {
  const at = await page.evaluate((s) => {
    const element = document.querySelector(s);
    if (!element) return null;
    element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    const r = element.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, selector);
  assert.ok(at, `nothing on the page matches ${selector}`);
  return at;
}

// Waits until fn, run in the page, gives a true value, and gives it back, polling every 50 ms
// unless told (options.polling); fails with options.what after options.timeout (30 s unless told).
// The page's evaluate awaits what fn returns, so an async fn's answer is waited for: Playwright's
// waitForFunction takes the promise itself for a true answer at once. The WebDriver engines'
// pages have this as their waitForFunction; a test whose check is async calls it for every
// engine (lib.mjs's waitInPage).
export async function waitInPage(page, fn, arg, options = {}) {
  const timeout = options.timeout ?? 30000;
  const polling = typeof options.polling === 'number' ? options.polling : 50;
  const what = options.what ?? 'waitForFunction: not true';
  const end = Date.now() + timeout;
  for (;;) {
    const value = await page.evaluate(fn, arg);
    if (value) return value;
    assert.ok(Date.now() < end, `${what} within ${timeout / 1000} s`);
    await sleep(polling);
  }
}

export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// Starts something of the engine's own (a browser, a driver) and gives it back. A start that fails
// is the engine's trouble, not the game's: it is tried again, three times in all, and said so.
export async function started(what, start) {
  for (let attempt = 1; ; ++attempt) {
    try {
      return await start();
    } catch (error) {
      if (attempt >= 3) throw error;
      console.log(`# ${what} did not start (${error.message}); trying again`);
    }
  }
}

// The calls of tests/web/engine.mjs that a WebDriver engine's page makes of input actions and its
// evaluate: each engine's page extends it with actions(actions), which performs input actions, and
// evaluate(fn, arg), besides its own calls.
export class WebDriverPage {
  constructor() {
    this.keyboard = { press: (key) => this.actions(keyActions([key])) };
  }

  waitForFunction(fn, arg, options) {
    return waitInPage(this, fn, arg, options);
  }

  waitForTimeout(ms) {
    return sleep(ms);
  }

  async click(selector) {
    const at = await centreOf(this, selector);
    await this.actions(clickActions(at.x, at.y));
  }
}

// tests/web/engines/chromium.mjs: the system's headless Chromium through playwright-core. Its
// page is Playwright's own, which already has every call of tests/web/engine.mjs; the DevTools
// protocol gives it the rest: many keys at once, fingers on a touch screen.
import assert from 'node:assert/strict';
import { chromium } from 'playwright-core';
import { watchProblems } from './problems.mjs';

export const name = 'chromium';
// Chromium emulates everything the tests ask for.
export const lacks = {};

// Chromium from the system, headless, with a fresh profile of Playwright's own making and
// nothing that talks to the network by itself.
export function launch() {
  return chromium.launch({
    executablePath: process.env.FOURFALL_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
}

export async function version(browser) {
  return `Chromium ${browser.version()}`;
}

// A page of a fresh context, watched for console errors, page errors, failed requests and HTTP
// errors (problems) and console warnings; init scripts run before the page's own, in order.
export async function openPage(browser, { viewport, serviceWorkers, device, initScripts }) {
  const context = await browser.newContext({
    ...device,
    viewport,
    serviceWorkers,
  });
  const page = await context.newPage();
  const { problems, warnings } = watchProblems(page, 'warning');
  for (const [script, arg] of initScripts) await page.addInitScript(script, arg);
  return { context, page, problems, warnings };
}

// The arrow keys' codes, which the browser's input layer wants beside their names.
const arrowCodes = { ArrowLeft: 37, ArrowUp: 38, ArrowRight: 39, ArrowDown: 40 };
const sessions = new WeakMap();

async function session(page) {
  if (!sessions.has(page)) sessions.set(page, await page.context().newCDPSession(page));
  return sessions.get(page);
}

// Presses and releases arrow keys in order, sent all at once: the browser still delivers them one
// by one in order, and a busy machine does not make each key wait for the answer to the one
// before.
export async function pressArrows(page, keys) {
  const cdp = await session(page);
  const sent = [];
  for (const key of keys) {
    const code = arrowCodes[key];
    assert.ok(code, `${key} is not an arrow key`);
    for (const type of ['rawKeyDown', 'keyUp'])
      sent.push(cdp.send('Input.dispatchKeyEvent', {
        type, key, code: key, windowsVirtualKeyCode: code, nativeVirtualKeyCode: code,
      }));
  }
  await Promise.all(sent);
}

// Fingers on the screen, as the phone's touch screen sends them: start and move take the points
// of every finger down, end lifts them all.
export async function touch(page, kind, points) {
  const type = { start: 'touchStart', move: 'touchMove', end: 'touchEnd' }[kind];
  const touchPoints = kind === 'end' ? [] : points.map((p, i) => ({ ...p, id: i + 1 }));
  await (await session(page)).send('Input.dispatchTouchEvent', { type, touchPoints });
}

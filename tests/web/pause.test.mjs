// tests/web/pause.test.mjs: pausing in the browser. P pauses and plays on; a page that loses the
// focus pauses; and a tab hidden for twenty seconds, as a real tab switch hides it, comes back
// paused with its fields as they were, although the browser kept firing the game's timers.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  browserForFile, fieldRects, litCells, need, nextFrames, openGame, paused, playing,
  waitForCanvas, waitForPaused,
} from './lib.mjs';

const browser = browserForFile();

// Where each field's lit cells are, as text, so that two boards compare at a glance.
function board(image) {
  return fieldRects.map((_, i) => litCells(image, i).map((c) => `${c.column},${c.row}`).join(' '));
}

async function startGame(page) {
  await page.keyboard.press('Enter');
  return waitForCanvas(page, playing, 'the status line');
}

test('P pauses, P and Return play on', async () => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'));
  await startGame(page);
  await page.keyboard.press('p');
  await waitForPaused(page, 'the paused screen');
  // A paused pass puts nothing on the canvas: the page hears of no new frame.
  const shown = await page.evaluate(() => window.fourfall.frames);
  await page.waitForTimeout(500);
  assert.equal(await page.evaluate(() => window.fourfall.frames), shown, 'frames while paused');
  await page.keyboard.press('p');
  await waitForCanvas(page, (image) => playing(image) && !paused(image), 'play after P');
  await page.keyboard.press('p');
  await waitForPaused(page, 'the paused screen again');
  await page.keyboard.press('Enter');
  await waitForCanvas(page, (image) => playing(image) && !paused(image), 'play after Return');
  assert.deepEqual(problems, []);
});

test('a page that loses the focus pauses', async () => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'));
  await startGame(page);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await waitForPaused(page, 'the paused screen');
  assert.deepEqual(problems, []);
});

// What a browser does to a hidden tab: no animation frame runs, so the game runs no pass, while
// its timers go on firing and queue their drops. (This Chromium's headless mode keeps a tab
// visible when another is activated over the DevTools protocol, so the test does it itself.) The
// tab is reported hidden only when it comes back, the hardest order: the news waits behind
// everything the timers queued.
async function hideTab(page, milliseconds) {
  await page.evaluate(() => {
    const held = [];
    const run = window.requestAnimationFrame.bind(window);
    window.fourfallTab = { held, run };
    window.requestAnimationFrame = (callback) => held.push(callback);
  });
  await new Promise((done) => setTimeout(done, milliseconds));
  await page.evaluate(() => {
    const tab = window.fourfallTab;
    for (const state of ['hidden', 'visible']) {
      Object.defineProperty(document, 'visibilityState', { value: state, configurable: true });
      Object.defineProperty(document, 'hidden', { value: state === 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
    }
    window.requestAnimationFrame = tab.run;
    for (const callback of tab.held.splice(0)) tab.run(callback);
  });
}

test('a tab hidden for 20 s comes back paused, its fields as they were', async (t) => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'));
  const before = board(await startGame(page));
  const readAt = Date.now();
  await hideTab(page, 20000);
  // The time the game was in play besides the hidden 20 s: a row a second at most.
  const played = Date.now() - readAt - 20000;
  await waitForPaused(page, 'the paused screen on coming back');
  await page.keyboard.press('p');
  const resumedAt = Date.now();
  const after = board(await waitForCanvas(page, (image) => playing(image) && !paused(image),
    'play after P'));
  const allowed = Math.ceil((played + Date.now() - resumedAt) / 1000) + 1;
  t.diagnostic(`bottom field before: ${before[1]}; after: ${after[1]}`);
  // Gravity may drop the piece while the game is in play on either side of the hidden time, a
  // row a second, more on a slow machine; the hidden twenty seconds would be 20 rows more.
  const rows = (cells) => cells.split(' ').map((cell) => Number(cell.split(',')[1]));
  const fell = Math.max(...rows(after[1])) - Math.max(...rows(before[1]));
  assert.ok(fell >= 0 && fell <= allowed,
    `the piece fell ${fell} rows while the tab was hidden (${allowed} allowed for the time in play)`);
  assert.deepEqual([after[0], after[2], after[3]], [before[0], before[2], before[3]]);
  await nextFrames(page, 1);
  assert.deepEqual(problems, []);
});

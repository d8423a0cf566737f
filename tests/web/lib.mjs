// tests/web/lib.mjs: what the browser tests share: the chosen engine's browser (engine.mjs), the
// page with its frame counter, the canvas's pixels and the screen's rectangles.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, afterEach, before, beforeEach } from 'node:test';
import { engine, launch } from './engine.mjs';
import { waitInPage } from './engines/actions.mjs';

// The screen's layout as the desktop build wrote it (tools/layout_file): one rectangle a line,
// "name x y w h". tests/web/run.sh puts a copy beside the desktop reference; FOURFALL_LAYOUT
// names another file, and without either the one of the build in build/ is read.
function readLayout() {
  const file = process.env.FOURFALL_LAYOUT ||
    (process.env.FOURFALL_DESKTOP_REFERENCE
      ? `${process.env.FOURFALL_DESKTOP_REFERENCE}/layout.txt`
      : new URL('../../build/layout.txt', import.meta.url));
  const rects = {};
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (line === '' || line.startsWith('#')) continue;
    const [name, x, y, w, h] = line.split(' ');
    rects[name] = { x: Number(x), y: Number(y), w: Number(w), h: Number(h) };
  }
  return rects;
}
const layout = readLayout();

// The canvas's size, which is the game's window size.
export const WIDTH = layout.screenRect.w;
export const HEIGHT = layout.screenRect.h;

// The rectangles the game draws, as (x, y, w, h) in canvas pixels: the status line's black
// background, the start and game-over screens' text boxes, the boxes under them (a finished
// game's result, the best games kept) and the four fields.
export const statusRect = layout.statusRect;
export const startBox = layout.startTextBox;
export const gameOverBox = layout.gameOverTextBox;
export const resultBox = layout.resultTextBox;
// The kept games' box is as tall as its rows: this is it with one game kept, as the tests keep.
export const recordsBox = layout.recordsTextBoxOneRow;
export const fieldRects = [layout.topRect, layout.bottomRect, layout.leftRect, layout.rightRect];
export const CELL = layout.cell.w;

// Whether pixel (x, y) lies in the rectangle.
export function inside(rect, x, y) {
  return x >= rect.x && y >= rect.y && x < rect.x + rect.w && y < rect.y + rect.h;
}

// The environment variable, or a failure that says which one the test needs.
export function need(name) {
  const value = process.env[name];
  assert.ok(value, `${name} is not set: run the browser tests through tests/web/run.sh`);
  return value;
}

// One browser of the chosen engine for the tests of a file: launched before its first test and
// closed after its last; the function given back returns it. The pages a test opened are closed
// when it ends (a test's subtests share their parent's), so that no game of an earlier test
// keeps running beside the next.
const opened = [];
const marks = [];
export function browserForFile() {
  let browser;
  before(async () => {
    browser = await launch();
  });
  beforeEach(() => {
    marks.push(opened.length);
  });
  afterEach(async () => {
    const mine = opened.splice(marks.pop());
    for (const context of mine) await context.close().catch(() => {});
  });
  after(async () => {
    await browser?.close();
  });
  return () => browser;
}

export { launch, waitInPage };

// The fixed clock: Date.now gives this second before the module starts, so the game's seed is
// known (time() in the browser reads Date.now); the desktop reference was taken with the same.
export function fixedSeconds() {
  return Number(need('FOURFALL_FIXED_SECONDS'));
}

// A page of a fresh context, watched for console errors, page errors and failed requests (which
// each test then checks). Options: clock (fix Date.now), frames (frame numbers whose canvas the
// page keeps, read right after the frame was presented), viewport, serviceWorkers ('allow' lets
// the page keep its offline copy), device (more of the context's options: a phone's
// deviceScaleFactor, isMobile and hasTouch), scripts (functions the page runs before its own
// scripts, in order: stand-ins for what the browser offers).
export async function openPage(browser, options = {}) {
  const initScripts = [];
  if (options.clock) {
    initScripts.push([(ms) => {
      Date.now = () => ms;
    }, fixedSeconds() * 1000]);
  }
  initScripts.push([(keep) => {
    const kept = {};
    window.fourfall = window.fourfall || {};
    window.fourfallKept = kept;
    if (keep.length === 0) return;
    window.fourfall.onFrame = (n) => {
      if (!keep.includes(n)) return;
      const canvas = document.getElementById('canvas');
      kept[n] = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    };
  }, options.frames || []]);
  for (const script of options.scripts || []) initScripts.push([script]);
  const page = await engine.openPage(browser, {
    viewport: options.viewport || { width: 1400, height: 1000 },
    // The offline copy has tests of its own; elsewhere its download would outlive the test.
    serviceWorkers: options.serviceWorkers || 'block',
    device: options.device || {},
    initScripts,
  });
  opened.push(page.context);
  return page;
}

// Opens the site's page and waits for the game's first frames.
export async function openGame(browser, url, options = {}) {
  const opened = await openPage(browser, options);
  await opened.page.goto(url);
  await waitFrames(opened.page, options.frames ? Math.max(...options.frames) : 2);
  return opened;
}

// The number of frames presented so far.
export function frames(page) {
  return page.evaluate(() => window.fourfall?.frames ?? 0);
}

// Waits until the game has presented frame n.
export async function waitFrames(page, n, timeout = 30000) {
  await page.waitForFunction((k) => (window.fourfall?.frames ?? 0) >= k, n, { timeout });
}

// Waits for count more frames (two by default), so that keys sent before are applied and drawn:
// a pass handles every key queued before it.
export async function nextFrames(page, count = 2) {
  await waitFrames(page, (await frames(page)) + count);
}

// An image: RGB or RGBA bytes of a rectangle of the screen, rows top to bottom.
function image(rect, channels, data) {
  return { left: rect.x, top: rect.y, width: rect.w, height: rect.h, channels, data };
}

const screen = { x: 0, y: 0, w: WIDTH, h: HEIGHT };

// Moves pixels out of the page as base64, encoded by the browser itself (far quicker than a
// JSON array or an encoder in script).
const fetchPixels = `(data) => new Promise((done, failed) => {
  const reader = new FileReader();
  reader.onload = () => done(reader.result.slice(reader.result.indexOf(',') + 1));
  reader.onerror = () => failed(reader.error);
  reader.readAsDataURL(new Blob([data]));
})`;

// The canvas's current pixels, RGBA, of the whole screen or of a rectangle of it.
export async function readCanvas(page, rect = screen) {
  const base64 = await page.evaluate(`(() => {
    const canvas = document.getElementById('canvas');
    const context = canvas.getContext('2d');
    const data = context.getImageData(${rect.x}, ${rect.y}, ${rect.w}, ${rect.h}).data;
    return (${fetchPixels})(data);
  })()`);
  return image(rect, 4, Buffer.from(base64, 'base64'));
}

// The canvas as it was right after frame n was presented (one of openPage's frames).
export async function keptFrame(page, n) {
  const base64 = await page.evaluate(`(() => {
    const data = window.fourfallKept[${n}];
    return data ? (${fetchPixels})(data) : null;
  })()`);
  assert.ok(base64, `frame ${n} was not kept`);
  return image(screen, 4, Buffer.from(base64, 'base64'));
}

// The colour of pixel (x, y) as [r, g, b].
export function pixel(image, x, y) {
  const i = offset(image, x, y);
  return [image.data[i], image.data[i + 1], image.data[i + 2]];
}

// Where pixel (x, y) of the screen starts in an image's bytes.
function offset(image, x, y) {
  return ((y - image.top) * image.width + x - image.left) * image.channels;
}

// The number of pixels, in the rectangle or everywhere, whose colour differs between two images,
// only those outside the rectangle (or each of the list of rectangles) 'except' when one is
// given, and the first of them.
export function differences(a, b, { rect, except } = {}) {
  const area = rect || { x: a.left, y: a.top, w: a.width, h: a.height };
  const skipped = except ? [except].flat() : [];
  let count = 0;
  let first = null;
  for (let y = area.y; y < area.y + area.h; ++y) {
    for (let x = area.x; x < area.x + area.w; ++x) {
      if (skipped.some((r) => inside(r, x, y))) continue;
      const i = offset(a, x, y);
      const j = offset(b, x, y);
      const same = a.data[i] === b.data[j] && a.data[i + 1] === b.data[j + 1] &&
        a.data[i + 2] === b.data[j + 2];
      if (!same) {
        if (!first) first = { x, y, got: pixel(a, x, y), expected: pixel(b, x, y) };
        ++count;
      }
    }
  }
  return { count, first };
}

// Whether any pixel of the rectangle is not black.
export function lit(image, rect) {
  for (let y = rect.y; y < rect.y + rect.h; ++y)
    for (let x = rect.x; x < rect.x + rect.w; ++x) {
      const [r, g, b] = pixel(image, x, y);
      if (r || g || b) return true;
    }
  return false;
}

// A string naming the pixels of a rectangle, equal for equal pixels.
export function signature(image, rect) {
  const parts = [];
  for (let y = rect.y; y < rect.y + rect.h; ++y)
    for (let x = rect.x; x < rect.x + rect.w; ++x) parts.push(pixel(image, x, y).join(','));
  return parts.join(';');
}

// The lit cells of a field, as {column, row, look} in screen cell units from the field's
// rectangle, where look names the cell's pixels (its block picture).
export function litCells(image, index) {
  const rect = fieldRects[index];
  const cells = [];
  for (let top = rect.y; top + CELL <= rect.y + rect.h; top += CELL)
    for (let left = rect.x; left + CELL <= rect.x + rect.w; left += CELL) {
      const square = { x: left, y: top, w: CELL, h: CELL };
      if (lit(image, square))
        cells.push({
          column: (left - rect.x) / CELL,
          row: (top - rect.y) / CELL,
          look: signature(image, square),
        });
    }
  return cells;
}

// The lit cells of field index as the canvas shows it now (see litCells).
export async function fieldCells(page, index) {
  return litCells(await readCanvas(page, fieldRects[index]), index);
}

// Reads a picture the desktop side left: a P6 PPM (from the X server) or a BMP (from SDL's dummy
// driver), as RGB.
export function readPicture(file) {
  const bytes = readFileSync(file);
  if (bytes.subarray(0, 2).toString() === 'P6') return readPPM(bytes, file);
  if (bytes.subarray(0, 2).toString() === 'BM') return readBMP(bytes, file);
  assert.fail(`${file} is neither a PPM nor a BMP`);
}

function readPPM(bytes, file) {
  // Header: P6, width, height, maximum, each after white space (no comments from ImageMagick).
  const fields = [];
  let i = 2;
  while (fields.length < 3) {
    while (/\s/.test(String.fromCharCode(bytes[i]))) ++i;
    let start = i;
    while (!/\s/.test(String.fromCharCode(bytes[i]))) ++i;
    fields.push(Number(bytes.subarray(start, i).toString()));
  }
  const [width, height, max] = fields;
  assert.equal(max, 255, `${file}: 8-bit PPM expected`);
  const data = bytes.subarray(i + 1, i + 1 + width * height * 3);
  assert.equal(data.length, width * height * 3, `${file} is cut short`);
  return image({ x: 0, y: 0, w: width, h: height }, 3, data);
}

function readBMP(bytes, file) {
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const rawHeight = bytes.readInt32LE(22);
  const bits = bytes.readUInt16LE(28);
  const compression = bytes.readUInt32LE(30);
  assert.ok(bits === 24 || (bits === 32 && (compression === 0 || compression === 3)),
    `${file}: ${bits}-bit BMP with compression ${compression} is not read here`);
  const height = Math.abs(rawHeight);
  const bytesPer = bits / 8;
  const stride = Math.ceil((width * bytesPer) / 4) * 4;
  // Bit fields of a 32-bit file: where red, green and blue are.
  let masks = [0xff0000, 0xff00, 0xff];
  if (bits === 32 && compression === 3)
    masks = [0, 1, 2].map((k) => bytes.readUInt32LE(54 + 4 * k));
  const shift = (mask) => Math.log2(mask & -mask);
  const data = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; ++y) {
    // Rows run bottom-up unless the height is negative.
    const row = offset + (rawHeight > 0 ? height - 1 - y : y) * stride;
    for (let x = 0; x < width; ++x) {
      const at = row + x * bytesPer;
      const word = bits === 32
        ? bytes.readUInt32LE(at)
        : bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16);
      for (let c = 0; c < 3; ++c)
        data[(y * width + x) * 3 + c] = (word & masks[c]) >>> shift(masks[c]);
    }
  }
  return image({ x: 0, y: 0, w: width, h: height }, 3, data);
}

// Presses keys in order, each a press and a release, as a player types.
export async function type(page, keys) {
  for (const key of keys) await page.keyboard.press(key);
}

// Presses and releases arrow keys in order, as type does, but sends them all at once: the
// browser still delivers them one by one in order, and a busy machine does not make each key
// wait for the answer to the one before.
export function typeArrows(page, keys) {
  return engine.pressArrows(page, keys);
}

// Fingers on the page's touch screen: start and move take the points (CSS pixels of the
// viewport) of every finger down, end lifts them all.
export function touch(page, kind, points = []) {
  return engine.touch(page, kind, points);
}

// The text an element shows (its innerText), or null when nothing matches the selector.
export function text(page, selector) {
  return page.evaluate((s) => document.querySelector(s)?.innerText ?? null, selector);
}

// Whether an element is shown: on the page, with a box, and not hidden by its style.
export function shown(page, selector) {
  return page.evaluate((s) => {
    const element = document.querySelector(s);
    if (!element) return false;
    const r = element.getBoundingClientRect();
    return r.width > 0 && r.height > 0 && getComputedStyle(element).visibility === 'visible';
  }, selector);
}

// The distinct colours of a rectangle, as "r,g,b" strings.
export function colours(image, rect) {
  const seen = new Set();
  for (let y = rect.y; y < rect.y + rect.h; ++y)
    for (let x = rect.x; x < rect.x + rect.w; ++x) seen.add(pixel(image, x, y).join());
  return seen;
}

// Whether a rectangle holds black and white and nothing else: the status line, or the game-over
// box with its text.
export function blackAndWhite(image, rect) {
  const seen = colours(image, rect);
  return seen.size === 2 && seen.has('0,0,0') && seen.has('255,255,255');
}

// Whether the canvas shows a game in play (its status line) or the game-over screen.
export const playing = (image) => blackAndWhite(image, statusRect);
export const gameOver = (image) => blackAndWhite(image, gameOverBox);

// The paused screen: its box in the middle of the canvas with black, white, red and blue, over a
// frame of play whose fields are hidden.
export const paused = (image) => colours(image, layout.pausedTextBox).size === 4 && playing(image) &&
  !lit(image, { x: 352, y: 0, w: 576, h: 290 }) && !lit(image, { x: 0, y: 180, w: 352, h: 320 });

// Waits for the paused screen. A paused game shows no new frames, so the canvas is read on a
// clock here, not frame by frame.
export async function waitForPaused(page, what, timeout = 20000) {
  const end = Date.now() + timeout;
  while (!paused(await readCanvas(page))) {
    assert.ok(Date.now() < end, `${what} did not show within ${timeout / 1000} s`);
    await page.waitForTimeout(50);
  }
}

// Waits until the game has told the page it shows screen state ('start', 'playing', 'paused' or
// 'game over').
export async function waitForState(page, state, what, timeout = 10000) {
  await page.waitForFunction((s) => window.fourfall.state === s, state, { timeout })
    .catch(() => assert.fail(`${what}: the game did not show screen ${state}`));
}

// Reads the canvas after each new frame until check holds for it; fails with what after timeout.
export async function waitForCanvas(page, check, what, timeout = 20000) {
  const end = Date.now() + timeout;
  for (;;) {
    const image = await readCanvas(page);
    if (check(image)) return image;
    assert.ok(Date.now() < end, `${what} did not show within ${timeout / 1000} s`);
    await nextFrames(page, 1);
  }
}

// Plays the game that runs until it is over and returns a game-over frame. Each
// round of the four arrows steps the active piece once, whichever field is active, so the fields
// fill up.
export async function playToGameOver(page, timeout = 120000) {
  const round = ['ArrowDown', 'ArrowRight', 'ArrowUp', 'ArrowLeft'];
  const end = Date.now() + timeout;
  for (;;) {
    await typeArrows(page, Array(50).fill(round).flat());
    await nextFrames(page, 1);
    // Only the box is read while playing: the whole canvas takes far longer to move out.
    if (gameOver(await readCanvas(page, gameOverBox))) return readCanvas(page);
    assert.ok(Date.now() < end, `no game over after ${timeout / 1000} s of keys`);
  }
}

// tests/web/gamepad.test.mjs: a gamepad in the browser. The browser shows a pad only after one of
// its buttons is pressed, so the page's pad here (navigator.getGamepads and a gamepadconnected
// event, as a standard-mapping pad) turns up two seconds after the game's first frame, with A held:
// it is opened and reported then, and that first press of A starts a game; its d-pad and left
// stick move the piece, Back turns the sound off, Start pauses, and button 1 ends the program.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  browserForFile, fieldCells, need, nextFrames, openGame, playing, waitForCanvas, waitForPaused,
} from './lib.mjs';

const browser = browserForFile();

// The buttons of the standard mapping that the test presses.
const A = 0;
const B = 1; // button 1: the right-hand face button
const BACK = 8;
const START = 9;
const LEFT = 14;
const RIGHT = 15;

// The page's pad: none until two seconds after the first frame, then one standard pad with A held
// (the press that reveals it). window.fourfallPad.set(button, down) and .stick(x, y) change it as
// a browser would, with a new timestamp.
function stubPad() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = {
    id: 'fourfall test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard',
    timestamp: 1, axes: [0, 0, 0, 0], buttons,
  };
  let shown = false;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {
    configurable: true,
    value: () => [shown ? pad : null, null, null, null],
  });
  window.fourfallPad = {
    set(button, down) {
      buttons[button] = { pressed: down, touched: down, value: down ? 1 : 0 };
      ++pad.timestamp;
    },
    stick(x, y) {
      pad.axes[0] = x;
      pad.axes[1] = y;
      ++pad.timestamp;
    },
  };
  const connect = () => {
    window.fourfallPad.set(0, true); // A, the press that reveals the pad
    shown = true;
    const event = new Event('gamepadconnected');
    Object.defineProperty(event, 'gamepad', { value: pad });
    window.dispatchEvent(event);
  };
  const waitForFrame = () => {
    if ((window.fourfall?.frames ?? 0) >= 1) setTimeout(connect, 2000);
    else setTimeout(waitForFrame, 50);
  };
  waitForFrame();
}

// The piece in the bottom field, the active one when a game starts, as sorted columns and the
// lowest row.
async function piece(page) {
  const cells = await fieldCells(page, 1);
  return {
    columns: cells.map((c) => c.column).sort((a, b) => a - b),
    bottom: Math.max(...cells.map((c) => c.row)),
  };
}

// Holds a control down for at least one pass of the game, then lets it go; the milliseconds it
// was held, so that a caller can allow for the repeats of a held direction.
async function hold(page, change, down, up) {
  const started = Date.now();
  await page.evaluate(change, down);
  await nextFrames(page, 2);
  await page.evaluate(change, up);
  const held = Date.now() - started;
  await nextFrames(page, 2);
  return held;
}

// A held direction repeats first after 250 ms, then every 50 ms: the moves a hold may give.
const movesFor = (held) => 1 + (held > 250 ? Math.ceil((held - 250) / 50) + 1 : 0);

// Changes a button of the page's pad: [button, down].
const button = ([b, d]) => window.fourfallPad.set(b, d);

test('a pad that turns up later is opened; A starts, d-pad and stick move, Back mutes, Start '
     + 'pauses, button 1 quits', async (t) => {
  const { page, problems, context } =
    await openGame(browser(), need('FOURFALL_SITE_URL'), { scripts: [stubPad] });
  t.after(() => context.close());
  const panel = page.locator('#panel');
  assert.doesNotMatch(await panel.innerText(), /Joystick:/, 'a pad was reported before it came');

  // The pad comes, and is reported as the first slot's.
  await page.waitForFunction(
    () => /Joystick: .+ at offet: 0\n/.test(document.getElementById('panel').innerText), null,
    { timeout: 20000 });
  const line = (await panel.innerText()).split('\n').find((l) => l.startsWith('Joystick:'));
  t.diagnostic(line);

  // The press of A that revealed the pad is the player's first: it starts a game.
  await waitForCanvas(page, playing, 'the status line after the press of A that revealed the pad');
  await page.evaluate(button, [A, false]);

  // In the bottom field the d-pad's left and right and the stick move the piece along the field.
  const stick = ([x]) => window.fourfallPad.stick(x, 0);
  const cases = [
    { what: 'd-pad left', change: button, down: [LEFT, true], up: [LEFT, false], way: -1 },
    { what: 'd-pad right', change: button, down: [RIGHT, true], up: [RIGHT, false], way: 1 },
    { what: 'the stick right', change: stick, down: [1], up: [0], way: 1 },
    { what: 'the stick a little left', change: stick, down: [-0.2], up: [0], way: 0 },
    { what: 'the stick left', change: stick, down: [-1], up: [0], way: -1 },
  ];
  for (const c of cases) {
    const before = await piece(page);
    const held = await hold(page, c.change, c.down, c.up);
    const after = await piece(page);
    assert.equal(after.columns.length, before.columns.length, `${c.what}: the piece changed`);
    const moved = after.columns[0] - before.columns[0];
    assert.deepEqual(after.columns, before.columns.map((column) => column + moved),
                     `${c.what}: the piece changed its form`);
    if (c.way === 0) assert.equal(moved, 0, `${c.what}: the piece moved`);
    else
      assert.ok(moved * c.way >= 1 && moved * c.way <= movesFor(held),
                `${c.what}: moved ${moved} columns in ${held} ms`);
  }

  // Back is the sound's button; the page's sound button follows the game.
  await hold(page, button, [BACK, true], [BACK, false]);
  await page.waitForFunction(() => document.getElementById('sound').textContent === 'Sound: off',
                             null, { timeout: 10000 });

  // Start pauses. A paused game shows no new frames, so Start is held for a while by the clock.
  await page.evaluate(button, [START, true]);
  await page.waitForTimeout(300);
  await page.evaluate(button, [START, false]);
  await waitForPaused(page, 'the paused screen after Start');

  // Button 1 ends the program, as Escape does.
  await page.evaluate(button, [B, true]);
  await page.waitForFunction(() => window.fourfall.ended, null, { timeout: 10000 });
  assert.equal(await page.evaluate(() => window.fourfall.status), 0);
  assert.deepEqual(problems, []);
});

// tests/web/phone.test.mjs: the page on a phone and the canvas's size on every screen. A phone
// (844x390 CSS pixels, three device pixels each, touch) shows its buttons beside the whole
// canvas, held upright below it; the buttons play the game as the keys do, a held arrow repeats,
// quit asks twice and asks again after any other touch, New game shows only once a game is over
// and starts the next, and the screen is kept on while a game is played. Without touch there are
// no buttons, and the canvas is a whole multiple of its pixels where one fits.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { chromiumOnly, lacking } from './engine.mjs';
import {
  browserForFile, fieldCells, frames, need, nextFrames, openGame, playing, playToGameOver, text,
  touch, waitForCanvas, waitForState, waitFrames,
} from './lib.mjs';

const browser = browserForFile();

const KEYS = ['up', 'left', 'right', 'down', 'quit', 'sound', 'pause', 'shape'];

// Where things are on the page, in CSS pixels; of the buttons, those named.
function boxes(page, keys = KEYS) {
  return page.evaluate((keys) => {
    const box = (element) => {
      const r = element.getBoundingClientRect();
      const shown = r.width > 0 && getComputedStyle(element).visibility === 'visible';
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
               height: r.height, shown };
    };
    const buttons = {};
    for (const key of keys) buttons[key] = box(document.querySelector(`[data-key="${key}"]`));
    const header = {};
    for (const button of document.querySelectorAll('header button'))
      header[button.id] = box(button);
    const canvas = document.getElementById('canvas');
    return {
      canvas: box(canvas),
      rendering: getComputedStyle(canvas).imageRendering,
      buttons,
      header,
      fullscreen: header.fullscreen.shown,
      switch: header['touch-switch'].shown,
      controlsTable: box(document.getElementById('controls')).shown,
      view: { width: innerWidth, height: innerHeight, ratio: devicePixelRatio },
    };
  }, keys);
}

function within(inner, outer, what) {
  assert.ok(inner.left >= -0.01 && inner.top >= -0.01 && inner.right <= outer.width + 0.01 &&
            inner.bottom <= outer.height + 0.01,
            `${what} ${JSON.stringify(inner)} is not inside the ${outer.width}x${outer.height} view`);
}

// The header's buttons shown (the switch for the game's buttons, Full screen, Sound), each a
// fingertip's 44 CSS pixels each way, on the screen, clear of each other, the canvas and the
// game's buttons shown.
function fingerSizedHeader(at, what) {
  const shown = Object.entries(at.header).filter(([, b]) => b.shown);
  assert.ok(shown.length >= 2, `${what}: the header shows ${shown.map(([id]) => id)}`);
  const apart = (a, b) => a.right <= b.left || a.left >= b.right || a.bottom <= b.top ||
    a.top >= b.bottom;
  for (const [id, b] of shown) {
    assert.ok(b.width >= 44 && b.height >= 44,
              `${what}: the header's ${id} is ${b.width}x${b.height}`);
    within(b, at.view, `${what}: the header's ${id}`);
    const others = [['the canvas', at.canvas], ...shown.filter(([other]) => other !== id),
                    ...Object.entries(at.buttons).filter(([, o]) => o.shown)];
    for (const [name, o] of others)
      assert.ok(apart(b, o), `${what}: the header's ${id} overlaps ${name}`);
  }
}

// Fingers on the screen, as the phone's touch screen sends them.
function touchSession(page) {
  const centre = async (key) => {
    const b = (await boxes(page, [key])).buttons[key];
    return { x: (b.left + b.right) / 2, y: (b.top + b.bottom) / 2 };
  };
  // A finger on a point for this long (a tap when short), then lifted.
  const press = async (point, milliseconds) => {
    await touch(page, 'start', [point]);
    if (milliseconds > 0) await page.waitForTimeout(milliseconds);
    await touch(page, 'end', [point]);
  };
  return {
    // A finger on the button for this long (a tap when short), then lifted.
    hold: async (key, milliseconds = 0) => press(await centre(key), milliseconds),
    // A tap on the element a selector finds, or on a point of the page.
    async tap(target) {
      const point = typeof target !== 'string' ? target : await page.evaluate((s) => {
        const r = document.querySelector(s).getBoundingClientRect();
        return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
      }, target);
      await press(point, 0);
    },
    // A finger drawn across the page from one point to another.
    async drag(from, to) {
      await touch(page, 'start', [from]);
      for (let step = 1; step <= 8; ++step) {
        const at = (a, b) => a + ((b - a) * step) / 8;
        await touch(page, 'move', [{ x: at(from.x, to.x), y: at(from.y, to.y) }]);
      }
      await touch(page, 'end', [to]);
    },
    // Two fingers drawn apart, one up, one down, as to zoom in.
    async pinch(at) {
      const fingers = (d) => [{ x: at.x, y: at.y - d }, { x: at.x, y: at.y + d }];
      await touch(page, 'start', fingers(20));
      for (let step = 1; step <= 8; ++step) await touch(page, 'move', fingers(20 + step * 10));
      await touch(page, 'end', fingers(100));
    },
  };
}

// The active piece (the bottom field's, when a game starts) as its top-left cell.
async function piece(page) {
  const cells = await fieldCells(page, 1);
  assert.ok(cells.length > 0, 'no piece in the bottom field');
  return { column: Math.min(...cells.map((c) => c.column)), row: Math.min(...cells.map((c) => c.row)) };
}

// The page's Screen Wake Lock, recorded: how many locks are held.
function recordWakeLock() {
  window.wakeLocksHeld = 0;
  Object.defineProperty(navigator, 'wakeLock', {
    value: {
      request: async (type) => {
        if (type !== 'screen') throw new Error(`wake lock of type ${type}`);
        ++window.wakeLocksHeld;
        const sentinel = new EventTarget();
        sentinel.release = async () => {
          --window.wakeLocksHeld;
          sentinel.dispatchEvent(new Event('release'));
        };
        return sentinel;
      },
    },
  });
}

const wakeLocks = (page) => page.evaluate(() => window.wakeLocksHeld);

test('a phone: the buttons beside the canvas or below it, taps play, a held arrow repeats, '
     + 'quit asks twice, the screen stays on while playing',
{ skip: lacking('touch', 'pixelRatio') }, async (t) => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'), {
    viewport: { width: 844, height: 390 },
    device: { deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    scripts: [
      // As a phone's Safari: no full-screen call.
      () => {
        for (const name of ['fullscreenEnabled', 'webkitFullscreenEnabled'])
          Object.defineProperty(Document.prototype, name, { get: () => false });
      },
      recordWakeLock,
    ],
  });
  const fingers = await touchSession(page);

  await t.test('held sideways: the whole canvas, as large as fits between the buttons',
    async () => {
      const at = await boxes(page);
      within(at.canvas, at.view, 'the canvas');
      for (const [key, b] of Object.entries(at.buttons)) {
        assert.ok(b.shown, `the ${key} button is not shown`);
        assert.ok(b.width >= 44 && b.height >= 44, `the ${key} button is ${b.width}x${b.height}`);
        within(b, at.view, `the ${key} button`);
        if (['up', 'left', 'right', 'down'].includes(key))
          assert.ok(b.right <= at.canvas.left, `the ${key} button is not left of the canvas`);
        else assert.ok(b.left >= at.canvas.right, `the ${key} button is not right of the canvas`);
      }
      // As large as fits: it reaches the buttons on both sides (within their gap) or the bottom.
      const pad = Math.max(...['up', 'left', 'right', 'down'].map((k) => at.buttons[k].right));
      const others = Math.min(...['quit', 'sound', 'pause', 'shape'].map((k) => at.buttons[k].left));
      const sideways = at.canvas.left - pad <= 16 && others - at.canvas.right <= 16;
      assert.ok(sideways || at.view.height - at.canvas.bottom <= 1,
        `the canvas ${JSON.stringify(at.canvas)} could be larger`);
      assert.equal(at.fullscreen, false, 'a full-screen button without a full-screen call');
      fingerSizedHeader(at, 'sideways');

      // The switch hides the buttons, and the canvas takes their room; again, and they are back.
      assert.equal(at.switch, true, 'no switch for the buttons');
      await fingers.tap('#touch-switch');
      const hidden = await boxes(page);
      assert.ok(Object.values(hidden.buttons).every((b) => !b.shown), 'the switch hid no button');
      assert.ok(hidden.canvas.width > at.canvas.width, 'the canvas did not grow');
      // The switch that brings them back is still one a finger hits.
      fingerSizedHeader(hidden, 'sideways, the buttons switched off');
      await fingers.tap('#touch-switch');
      assert.ok(Object.values((await boxes(page)).buttons).every((b) => b.shown),
        'the switch did not show the buttons again');
    });

  await t.test('held upright: the canvas across the whole width, the buttons below it',
    { skip: lacking('narrow') }, async () => {
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForFunction(() => Math.abs(
      document.getElementById('canvas').getBoundingClientRect().width - 390) < 0.5, null,
    { timeout: 5000 }).catch(() => {});
    const at = await boxes(page);
    assert.ok(Math.abs(at.canvas.width - 390) < 0.5 && Math.abs(at.canvas.left) < 0.5,
      `the canvas is ${JSON.stringify(at.canvas)}, not the whole width`);
    within(at.canvas, at.view, 'the canvas');
    // Below one device pixel per game pixel: smooth, so that no line is dropped.
    assert.notEqual(at.rendering, 'pixelated');
    for (const [key, b] of Object.entries(at.buttons)) {
      assert.ok(b.width >= 44 && b.height >= 44, `the ${key} button is ${b.width}x${b.height}`);
      assert.ok(b.top >= at.canvas.bottom, `the ${key} button is not below the canvas`);
      within(b, at.view, `the ${key} button`);
    }
    fingerSizedHeader(at, 'upright');
    await page.setViewportSize({ width: 844, height: 390 });
  });

  await t.test('taps: shape starts a game, the arrows move and step the piece', async () => {
    assert.equal(await wakeLocks(page), 0, 'the screen is kept on before a game');
    await fingers.hold('shape');
    await waitForCanvas(page, playing, 'the status line after a tap on shape');
    await waitForState(page, 'playing', 'after shape');
    assert.equal(await wakeLocks(page), 1, 'the screen is not kept on in play');
    // The bottom field's pieces fall down the screen: left and right move them along the field,
    // down steps them; gravity may add a row a second.
    const cases = [
      { key: 'left', columns: -1, rows: 0 },
      { key: 'right', columns: 1, rows: 0 },
      { key: 'down', columns: 0, rows: 1 },
    ];
    for (const move of cases) {
      const started = Date.now();
      const before = await piece(page);
      await fingers.hold(move.key);
      await nextFrames(page, 2);
      const after = await piece(page);
      const gravity = Math.ceil((Date.now() - started) / 1000) + 1;
      assert.equal(after.column - before.column, move.columns, `columns after a tap on ${move.key}`);
      const rows = after.row - before.row;
      assert.ok(rows >= move.rows && rows <= move.rows + gravity,
        `${rows} rows down after a tap on ${move.key}, expected ${move.rows} and up to ${gravity}`);
    }
  });

  await t.test('a held arrow repeats until the finger lifts', async () => {
    const before = await piece(page);
    await fingers.hold('left', 600);
    await nextFrames(page, 2);
    const after = await piece(page);
    // One move at the touch, a first repeat at 250 ms, then one every 50 ms: some eight.
    const moved = before.column - after.column;
    assert.ok(moved >= 4, `a held left moved the piece ${moved} columns`);
    await nextFrames(page, 10);
    assert.equal((await piece(page)).column, after.column, 'the piece moved on after the lift');
  });

  await t.test('pause and sound; the screen is let go while paused', async () => {
    await fingers.hold('pause');
    await waitForState(page, 'paused', 'after pause');
    assert.equal(await wakeLocks(page), 0, 'the screen is kept on while paused');
    await fingers.hold('pause');
    await waitForState(page, 'playing', 'after a second pause');
    assert.equal(await wakeLocks(page), 1, 'the screen is not kept on after playing on');
    const was = await text(page, '#sound');
    await fingers.hold('sound');
    await page.waitForFunction((text) => document.getElementById('sound').textContent !== text,
      was, { timeout: 10000 });
    await fingers.hold('sound');
    await page.waitForFunction((text) => document.getElementById('sound').textContent === text,
      was, { timeout: 10000 });
  });

  await t.test('touch moves and a pinch neither scroll nor zoom the page', async () => {
    const at = await boxes(page);
    const middle = { x: (at.canvas.left + at.canvas.right) / 2, y: (at.canvas.top + at.canvas.bottom) / 2 };
    await fingers.drag(middle, { x: middle.x - 150, y: middle.y - 150 });
    // Beside the canvas, above the arrows, where the page itself is touched.
    const beside = { x: at.buttons.up.left, y: (at.buttons.up.top + at.canvas.top) / 2 };
    await fingers.drag(beside, { x: beside.x + 200, y: beside.y + 150 });
    await fingers.pinch(beside);
    await nextFrames(page, 5);
    const view = await page.evaluate(() => ({
      x: scrollX, y: scrollY, scale: visualViewport.scale, left: visualViewport.offsetLeft,
      top: visualViewport.offsetTop,
    }));
    assert.deepEqual(view, { x: 0, y: 0, scale: 1, left: 0, top: 0 });
  });

  await t.test('only two taps of quit in a row end the game: any other touch between starts it '
               + 'over', async () => {
    const at = await boxes(page);
    const middle = {
      x: (at.canvas.left + at.canvas.right) / 2, y: (at.canvas.top + at.canvas.bottom) / 2,
    };
    // Beside the canvas, above the arrows: the page itself.
    const beside = { x: at.buttons.up.left, y: (at.buttons.up.top + at.canvas.top) / 2 };
    // The game goes on: ten more frames come, which a game that ended never shows.
    const running = async (what) => {
      const shown = await frames(page);
      await waitFrames(page, shown + 10, 3000).catch(() => {});
      assert.equal(await page.evaluate(() => window.fourfall.ended), false,
                   `${what} ended the game`);
    };
    await fingers.hold('quit');
    await running('one tap on quit');
    // Each touch disarms the tap before it, so the tap of quit after it asks again.
    const between = [
      { what: 'an arrow', touch: () => fingers.hold('left') },
      { what: 'the canvas', touch: () => fingers.tap(middle) },
      { what: 'the page beside the canvas', touch: () => fingers.tap(beside) },
    ];
    for (const { what, touch } of between) {
      await touch();
      await fingers.hold('quit');
      await running(`quit, ${what}, quit`);
    }
    // Pause between: the game waits paused, and plays on at the next tap of pause.
    await fingers.hold('pause');
    await waitForState(page, 'paused', 'after pause');
    await fingers.hold('quit');
    await fingers.hold('pause');
    await waitForState(page, 'playing', 'quit, pause, quit, pause');
    await running('quit, pause, quit, pause');

    await fingers.hold('quit');
    await fingers.hold('quit');
    await page.waitForFunction(() => window.fourfall.ended, null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.fourfall.status), 0);
    assert.equal(await wakeLocks(page), 0, 'the screen is kept on after the end');
  });
  assert.deepEqual(problems, []);
});

test('a phone: New game shows only once a game is over, in a place kept for it, and a tap on it '
     + 'starts the next game', { skip: lacking('touch') }, async () => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'), {
    viewport: { width: 844, height: 390 },
    device: { deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  });
  const fingers = await touchSession(page);
  const all = [...KEYS, 'newgame'];
  // Where the buttons are held sideways and upright, back sideways after.
  const VIEWS = [{ width: 844, height: 390 }, { width: 390, height: 844 }];
  const layouts = async () => {
    const seen = [];
    for (const view of [...VIEWS, VIEWS[0]]) {
      await page.setViewportSize(view);
      await nextFrames(page, 2);
      seen.push(await boxes(page, all));
    }
    return seen.slice(0, VIEWS.length);
  };
  const places = (at) => Object.fromEntries(KEYS.map((k) => [k, [at.buttons[k].left, at.buttons[k].top]]));
  const first = await layouts();
  // The other buttons keep their places on every screen, so that none moves under a finger; New
  // game is a whole button of its own, on the screen and clear of the others.
  const check = async (screen, offered) => {
    for (const [i, at] of (await layouts()).entries()) {
      const what = `${screen}, ${at.view.width}x${at.view.height}`;
      // Here the browser has a full-screen call: the header has all three of its buttons.
      assert.equal(at.fullscreen, true, `${what}: no full-screen button`);
      fingerSizedHeader(at, what);
      const b = at.buttons.newgame;
      assert.equal(b.shown, offered, `${what}: New game shown is not ${offered}`);
      assert.deepEqual(places(at), places(first[i]), `${what}: the other buttons moved`);
      if (!offered) continue;
      assert.ok(b.width >= 44 && b.height >= 44, `${what}: New game is ${b.width}x${b.height}`);
      within(b, at.view, `${what}: New game`);
      for (const key of KEYS) {
        const o = at.buttons[key];
        assert.ok(o.right <= b.left || o.left >= b.right || o.bottom <= b.top || o.top >= b.bottom,
          `${what}: New game covers the ${key} button`);
      }
    }
  };

  await check('the start screen', false);
  await fingers.hold('shape');
  await waitForState(page, 'playing', 'after shape');
  await check('a game in play', false);
  await playToGameOver(page);
  await waitForState(page, 'game over', 'at the end of the game');
  await check('the game-over screen', true);

  await fingers.hold('newgame');
  await waitForState(page, 'playing', 'after a tap on New game');
  await waitForCanvas(page, playing, 'the status line after a tap on New game');
  await check('the next game', false);
  assert.deepEqual(problems, []);
});

// The canvas's size on screens without touch: a whole multiple of 1280x720 device pixels,
// pixelated, where one fits (at 2560x1440 too, where it leaves half the room empty), else the
// largest size that fits, smooth.
test('a desktop browser: no touch buttons; the canvas at a whole multiple of its pixels',
  { skip: chromiumOnly('pixel ratios set over the DevTools protocol') }, async () => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'),
    { viewport: { width: 1366, height: 768 } });
  const session = await page.context().newCDPSession(page);
  const cases = [
    { width: 1366, height: 768, ratio: 1, device: [1280, 720], rendering: 'pixelated' },
    { width: 1920, height: 1080, ratio: 1.5, device: [2560, 1440], rendering: 'pixelated' },
    { width: 2560, height: 1440, ratio: 1, device: [1280, 720], rendering: 'pixelated' },
    { width: 1000, height: 700, ratio: 1, device: [1000, 562.5], rendering: 'auto' },
  ];
  for (const c of cases) {
    await session.send('Emulation.setDeviceMetricsOverride', {
      width: c.width, height: c.height, deviceScaleFactor: c.ratio, mobile: false,
    });
    const what = `${c.width}x${c.height} at ${c.ratio}`;
    await page.waitForFunction(([w, r]) => Math.abs(
      document.getElementById('canvas').getBoundingClientRect().width * r - w) < 0.1,
    [c.device[0], c.ratio], { timeout: 5000 }).catch(() => {});
    const at = await boxes(page);
    assert.equal(at.view.ratio, c.ratio, what);
    const device = [at.canvas.width * c.ratio, at.canvas.height * c.ratio];
    assert.ok(Math.abs(device[0] - c.device[0]) < 0.1 && Math.abs(device[1] - c.device[1]) < 0.1,
      `${what}: the canvas is ${device.join('x')} device pixels, not ${c.device.join('x')}`);
    assert.equal(at.rendering, c.rendering, what);
    assert.ok(at.canvas.top >= 0 && at.canvas.bottom <= c.height + 0.01, `${what}: cut off`);
    assert.ok(Object.values(at.buttons).every((b) => !b.shown), `${what}: touch buttons shown`);
    assert.equal(at.switch, false, `${what}: the touch switch is shown`);
    assert.equal(at.fullscreen, true, `${what}: no full-screen button`);
    assert.equal(at.controlsTable, true, `${what}: the controls table is gone`);
  }
  assert.deepEqual(problems, []);
});

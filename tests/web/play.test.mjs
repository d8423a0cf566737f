// tests/web/play.test.mjs: playing in the browser: Return starts a game with the desktop's status
// line, the arrow keys work the piece as the key table says, l lays and lifts the overlay, and a
// whole game played by keys ends on the animated game-over screen, after which Escape ends the
// program and the page says so.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  browserForFile, differences, fieldRects, frames, gameOver, gameOverBox, lit, litCells, need,
  nextFrames, openGame, playToGameOver, playing, readCanvas, readPicture, shown, statusRect, text,
  type, waitForCanvas,
} from './lib.mjs';

const browser = browserForFile();

// The piece's cells in the bottom field, the active one when a game starts, in reading order.
function piece(image) {
  return litCells(image, 1).sort((a, b) => a.row - b.row || a.column - b.column);
}

// The piece's form: its cells' places relative to its top-left cell.
function form(cells) {
  const row = Math.min(...cells.map((c) => c.row));
  const column = Math.min(...cells.map((c) => c.column));
  return cells.map((c) => `${c.column - column},${c.row - row}`).join(' ');
}

// How far every cell moved, when they all moved alike, as [columns, rows]; null otherwise.
function shift(from, to) {
  if (from.length !== to.length) return null;
  const dc = to[0].column - from[0].column;
  const dr = to[0].row - from[0].row;
  const alike = from.every((c, i) => to[i].column - c.column === dc && to[i].row - c.row === dr);
  return alike ? [dc, dr] : null;
}

test('Return starts a game; its status line, keys and overlay', async (t) => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'));
  await page.keyboard.press('Enter');
  const image = await waitForCanvas(page, playing, 'the status line');

  // Level 1, score 0, cleared 0, pixel for pixel as the desktop program draws it.
  const desktop = readPicture(join(need('FOURFALL_DESKTOP_REFERENCE'), 'playing.ppm'));
  const status = differences(image, desktop, { rect: statusRect });
  assert.equal(status.count, 0,
    `the status line differs from the desktop's in ${status.count} pixels, the first ` +
      JSON.stringify(status.first));

  // Only the active field, the bottom one, shows a piece.
  assert.deepEqual(fieldRects.map((_, i) => litCells(image, i).length > 0),
    [false, true, false, false]);
  let cells = piece(image);
  assert.ok(cells.length >= 1 && cells.length <= 4, `${cells.length} cells lit`);
  t.diagnostic(`first piece: ${form(cells)}`);

  // The bottom field's pieces fall down the screen: Down steps, Up cycles the colours (a piece
  // never has one colour only, so the cycle always shows), Left and
  // Right move along the field, Return changes the shape. Gravity adds a row a second, so a move
  // may come with as many more rows as seconds could have passed between the two frames read.
  const cases = [
    { keys: ['ArrowLeft'], columns: -1, rows: 0 },
    { keys: ['ArrowRight', 'ArrowRight'], columns: 2, rows: 0 },
    { keys: Array(4).fill('ArrowDown'), columns: 0, rows: 4 },
    { keys: ['ArrowUp'], columns: 0, rows: 0, cycles: true },
    { keys: ['Enter'], reshapes: true },
  ];
  let since = Date.now();
  await nextFrames(page, 1);
  cells = piece(await readCanvas(page, fieldRects[1]));
  for (const move of cases) {
    const before = cells;
    const started = Date.now();
    await type(page, move.keys);
    await nextFrames(page, 2);
    cells = piece(await readCanvas(page, fieldRects[1]));
    const gravity = Math.ceil((Date.now() - since) / 1000) + 1;
    since = started;
    const what = `after ${move.keys.join(' ')}`;
    if (move.reshapes) {
      assert.notEqual(form(cells), form(before), `${what}: the shape stayed ${form(before)}`);
      continue;
    }
    const moved = shift(before, cells);
    assert.ok(moved, `${what}: the piece changed from ${form(before)} to ${form(cells)}`);
    assert.equal(moved[0], move.columns, `${what}: columns moved`);
    assert.ok(moved[1] >= move.rows && moved[1] <= move.rows + gravity,
      `${what}: ${moved[1]} rows down, expected ${move.rows} and up to ${gravity} by gravity`);
    const looks = (list) => list.map((c) => c.look);
    if (move.cycles) {
      assert.notDeepEqual(looks(cells), looks(before), `${what}: the colours did not change`);
      assert.deepEqual([...looks(cells)].sort(), [...looks(before)].sort(), `${what}: new colours`);
    } else {
      assert.deepEqual(looks(cells), looks(before), `${what}: the colours changed`);
    }
  }

  // A part of the top field away from its piece: black, lit by the overlay, black again.
  const patch = { x: 400, y: 200, w: 150, h: 60 };
  assert.ok(!lit(await readCanvas(page), patch), 'the top field is not black');
  await page.keyboard.press('l');
  await waitForCanvas(page, (i) => lit(i, patch), 'the overlay');
  await page.keyboard.press('l');
  await waitForCanvas(page, (i) => !lit(i, patch), 'the frame without the overlay');
  assert.deepEqual(problems, []);
});

test('a whole game reaches the animated game-over screen; Escape then ends it', async () => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'));
  await page.keyboard.press('Enter');
  await waitForCanvas(page, playing, 'the status line');

  const image = await playToGameOver(page);

  // The game-over picture keeps moving; its box stays, and Return changes nothing.
  await page.keyboard.press('Enter');
  await nextFrames(page, 5);
  const later = await readCanvas(page);
  assert.ok(gameOver(later), 'the game-over screen left after Return');
  const moved = differences(image, later, { except: gameOverBox });
  assert.ok(moved.count > 100000, `the game-over picture changed in only ${moved.count} pixels`);
  assert.equal(differences(image, later, { rect: gameOverBox }).count, 0, 'the box changed');

  await page.keyboard.press('Escape');
  await page.waitForFunction(() => window.fourfall?.ended === true, null, { timeout: 10000 });
  assert.equal(await page.evaluate(() => window.fourfall.status), 0);
  assert.ok(await shown(page, '#ended'), '#ended is not shown');
  assert.match(await text(page, '#ended'), /The game has ended\./);
  assert.ok(await shown(page, '#again'), 'no Play again button');
  // The loop has stopped: no frame comes after the last one.
  const last = await frames(page);
  await page.waitForTimeout(300);
  assert.equal(await frames(page), last, 'frames still come after the end');
  assert.deepEqual(problems, []);
});

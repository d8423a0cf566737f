// tests/web/records.test.mjs: between games in the browser. A game played to its end shows its
// result under the game-over box, N starts the next game, and the finished game is kept in the
// page's storage (a table the game cannot read set aside whole first) and listed on the next
// visit's start screen with the score, level and clears its result box showed; that screen
// differs from the desktop's plain start frame only in the list.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  browserForFile, colours, differences, keptFrame, need, openGame, pixel, playToGameOver, playing,
  readPicture, recordsBox, resultBox, startBox, statusRect, waitForCanvas, waitForState,
  waitFrames,
} from './lib.mjs';

const browser = browserForFile();

const BLACK = '0,0,0';
const WHITE = '255,255,255';
const RED = '255,0,0';
const BLUE = '0,0,255';

// Blank columns between two words: a space is as wide as a glyph, about ten, while the glyphs of
// a word lie one to three apart.
const SPACE = 8;

// The white text of a box, as its words, each the list of its glyphs, each glyph the picture of
// its white pixels cut to their own top: two boxes that show the same number in white show equal
// words, wherever the line lies in its box.
function whiteWords(image, rect) {
  const words = [];
  let glyph = null;
  let gap = Infinity;
  const endGlyph = () => {
    const top = Math.min(...glyph.flat());
    words.at(-1).push(glyph.map((ink) => ink.map((y) => y - top).join(',')).join(' '));
    glyph = null;
  };
  for (let x = rect.x; x < rect.x + rect.w; ++x) {
    const ink = [];
    for (let y = rect.y; y < rect.y + rect.h; ++y)
      if (pixel(image, x, y).join() === WHITE) ink.push(y);
    if (ink.length > 0) {
      if (!glyph && gap >= SPACE) words.push([]);
      glyph = glyph || [];
      glyph.push(ink);
      gap = 0;
    } else {
      if (glyph) endGlyph();
      ++gap;
    }
  }
  if (glyph) endGlyph();
  return words;
}

// What the page keeps under the game's two keys of the best games.
const kept = (page) => page.evaluate(() => ({
  records: localStorage.getItem('fourfall.records'),
  damaged: localStorage.getItem('fourfall.records.damaged'),
}));

test('a finished game: its result, N for the next, the game kept and listed after a reload',
  async (t) => {
    const reference = need('FOURFALL_DESKTOP_REFERENCE');
    // The clock fixed as the desktop's reference frames had it, so that the next visit's start
    // frames can be set beside them.
    const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'),
      { clock: true, frames: [1, 40] });
    // A table the game cannot read, left by some earlier visit: it starts with no games kept and
    // says so once.
    const damaged = 'fourfall records 1\nnot a game\n';
    await page.evaluate((text) => localStorage.setItem('fourfall.records', text), damaged);
    await page.reload();
    await waitFrames(page, 2);
    assert.equal(problems.length, 1, `expected one line on the damaged table: ${problems}`);
    assert.match(problems[0], /^console error: Records: the page's table: .*set aside/);
    problems.length = 0;

    await page.keyboard.press('Enter');
    await waitForCanvas(page, playing, 'the status line');
    const over = await playToGameOver(page);
    await waitForState(page, 'game over', 'at the end of the game');
    // The result box's white line: the words Score, the score, Level, the level, Cleared, the
    // clears.
    const result = whiteWords(over, resultBox);

    await t.test('the result box: the counters, "New best!" and the key for the next game', () => {
      // White counters, the red place of the first game kept, the blue key, on black: nothing of
      // the moving picture shows through.
      const seen = [...colours(over, resultBox)].sort();
      assert.deepEqual(seen, [BLACK, BLUE, RED, WHITE].sort(),
        `the result box holds ${seen.length} colours: ${seen.slice(0, 8).join(' ')}`);
      assert.equal(result.length, 6, `the result box's white line has ${result.length} words`);
    });

    await t.test('the game is kept, the damaged table set aside whole', async (step) => {
      const day = await page.evaluate(() => {
        const now = new Date(Date.now());
        const two = (n) => String(n).padStart(2, '0');
        return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
      });
      const { records, damaged: aside } = await kept(page);
      assert.equal(aside, damaged);
      const lines = records.split('\n');
      assert.equal(lines[0], 'fourfall records 1');
      assert.equal(lines.at(-1), '', 'the table does not end with a newline');
      assert.equal(lines.length, 3, `not one game kept: ${JSON.stringify(records)}`);
      // Score, level and clears: a game that cleared nothing keeps 0 1 0. That they are the
      // played game's is checked after the reload, against the result box.
      assert.match(lines[1], new RegExp(`^[0-9]+ [1-9][0-9]* [0-9]+ ${day}$`));
      step.diagnostic(`kept: ${lines[1]}`);
    });

    await t.test('N starts the next game at level 1, score 0, cleared 0', async () => {
      await page.keyboard.press('n');
      await waitForState(page, 'playing', 'after N');
      const image = await waitForCanvas(page, playing, 'the status line after N');
      const desktop = readPicture(join(reference, 'playing.ppm'));
      const status = differences(image, desktop, { rect: statusRect });
      assert.equal(status.count, 0, `the status line differs from a new game's in ${status.count} `
        + `pixels, the first ${JSON.stringify(status.first)}`);
    });

    await t.test('after a reload the start screen lists the game as its result box showed it, '
      + 'and differs only there',
      async () => {
        const before = await kept(page);
        await page.reload();
        await waitFrames(page, 40);
        assert.deepEqual(await kept(page), before, 'the page\'s storage changed on reloading');
        for (const n of [1, 40]) {
          const frame = await keptFrame(page, n);
          const plain = readPicture(join(reference, `frame-${n}.bmp`));
          // The start screen's own box may differ from the desktop's in the browser's text; see
          // tests/web/identity.test.mjs.
          const outside = differences(frame, plain, { except: [startBox, recordsBox] });
          assert.equal(outside.count, 0, `frame ${n}: ${outside.count} pixels differ from the `
            + `desktop's outside the two boxes, the first ${JSON.stringify(outside.first)}`);
          const list = differences(frame, plain, { rect: recordsBox });
          assert.ok(list.count > recordsBox.w * recordsBox.h / 2,
            `frame ${n}: only ${list.count} pixels of the list's box differ from the plain frame`);
          assert.deepEqual([...colours(frame, recordsBox)].sort(), [BLACK, RED, WHITE].sort(),
            `frame ${n}: the list's box is not its red heading and white rows on black`);
          // The row "1  SCORE  LLEVEL  CCLEARS  DAY" shows the numbers of the result box's
          // "Score SCORE  Level LEVEL  Cleared CLEARS", glyph for glyph.
          const row = whiteWords(frame, recordsBox);
          assert.equal(row.length, 5, `frame ${n}: the list's row has ${row.length} words`);
          const listed = [row[1], row[2].slice(1), row[3].slice(1)];
          assert.deepEqual(listed, [result[1], result[3], result[5]],
            `frame ${n}: the list's score, level and clears are not those the result box showed `
            + `(kept: ${JSON.stringify(before.records)})`);
        }
      });
    assert.deepEqual(problems, []);
  });

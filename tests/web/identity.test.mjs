// tests/web/identity.test.mjs: with the same clock the browser draws the same start frames as the
// desktop program, byte for byte.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { test } from 'node:test';
import {
  browserForFile, differences, keptFrame, need, openGame, readPicture, startBox,
} from './lib.mjs';

const browser = browserForFile();

test('start frames 1 and 40 equal the desktop program\'s outside the text box', async (t) => {
  const reference = need('FOURFALL_DESKTOP_REFERENCE');
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'), {
    clock: true,
    frames: [1, 40],
  });
  const shown = {};
  for (const n of [1, 40]) {
    const browserFrame = await keptFrame(page, n);
    const desktopFrame = readPicture(join(reference, `frame-${n}.bmp`));
    assert.equal(desktopFrame.width, browserFrame.width);
    assert.equal(desktopFrame.height, browserFrame.height);
    const outside = differences(browserFrame, desktopFrame, { except: startBox });
    assert.equal(outside.count, 0,
      `frame ${n}: ${outside.count} pixels differ from the desktop's outside the text box, ` +
        `the first ${JSON.stringify(outside.first)}`);
    const box = differences(browserFrame, desktopFrame, { rect: startBox });
    t.diagnostic(`frame ${n}: ${box.count} pixels of the text box differ from the desktop's`);
    shown[n] = browserFrame;
  }
  // The two frames are not the same picture: the effects ran in between.
  const moved = differences(shown[1], shown[40], { except: startBox });
  assert.ok(moved.count > 100000, `frames 1 and 40 differ in only ${moved.count} pixels`);
  assert.deepEqual(problems, []);
});

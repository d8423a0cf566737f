// tests/web/screenshots.mjs: takes the page's screenshots of the three screens in headless
// Chromium: docs/web-start.png, docs/web-playing.png and docs/web-game-over.png; and a game on a
// phone (844x390 CSS pixels, three device pixels each, touch) held sideways and upright:
// docs/phone-landscape.png and docs/phone-portrait.png.
//
//   (cd tests/web && npm ci)      # once: playwright-core from the lock file
//   node tests/web/screenshots.mjs [--site build-web/site] [--out docs]
import { mkdirSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  launch, nextFrames, openGame, playToGameOver, playing, typeArrows, waitForCanvas,
} from './lib.mjs';
import { serve } from '../../web/serve.mjs';

const root = fileURLToPath(new URL('../..', import.meta.url));
const options = { site: 'build-web/site', out: 'docs' };
for (let i = 2; i < process.argv.length; i += 2) {
  const name = process.argv[i].replace(/^--/, '');
  if (!(name in options) || process.argv[i + 1] === undefined) {
    console.error('usage: node tests/web/screenshots.mjs [--site DIR] [--out DIR]');
    process.exit(2);
  }
  options[name] = process.argv[i + 1];
}
const out = resolve(root, options.out);
mkdirSync(out, { recursive: true });

const server = await serve(resolve(root, options.site));
const browser = await launch();
try {
  // The canvas at its own size with the controls and the panel under it.
  const { page } = await openGame(browser, `http://127.0.0.1:${server.port}/`, {
    viewport: { width: 1280, height: 1000 },
  });
  const shoot = async (name) => {
    await page.screenshot({ path: join(out, name) });
    console.log(join(out, name));
  };
  await nextFrames(page, 60);
  await shoot('web-start.png');

  await page.keyboard.press('Enter');
  await waitForCanvas(page, playing, 'the status line');
  // A few pieces landed, so the fields show more than one piece.
  await typeArrows(page, Array(40).fill('ArrowDown'));
  await typeArrows(page, Array(40).fill(['ArrowRight', 'ArrowDown']).flat());
  await nextFrames(page, 30);
  await shoot('web-playing.png');

  await playToGameOver(page);
  await nextFrames(page, 60);
  await shoot('web-game-over.png');

  // A phone: a tap on the shape button starts the game, and a few pieces land.
  const phone = await openGame(browser, `http://127.0.0.1:${server.port}/`, {
    viewport: { width: 844, height: 390 },
    device: { deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  });
  const tap = async (key) => {
    const box = await phone.page.locator(`.touch-key[data-key="${key}"]`).boundingBox();
    await phone.page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
  };
  await tap('shape');
  await waitForCanvas(phone.page, playing, 'the status line on the phone');
  await typeArrows(phone.page, Array(40).fill('ArrowDown'));
  await typeArrows(phone.page, Array(40).fill(['ArrowRight', 'ArrowDown']).flat());
  await nextFrames(phone.page, 30);
  await phone.page.screenshot({ path: join(out, 'phone-landscape.png') });
  console.log(join(out, 'phone-landscape.png'));
  await phone.page.setViewportSize({ width: 390, height: 844 });
  await nextFrames(phone.page, 30);
  await phone.page.screenshot({ path: join(out, 'phone-portrait.png') });
  console.log(join(out, 'phone-portrait.png'));
} finally {
  await browser.close();
  await server.close();
}

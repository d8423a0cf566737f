// tests/web/screenshots.mjs: takes the page's screenshots of the three screens in headless
// Chromium: docs/web-start.png, docs/web-playing.png and docs/web-game-over.png.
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
} finally {
  await browser.close();
  await server.close();
}

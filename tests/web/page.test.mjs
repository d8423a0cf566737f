// tests/web/page.test.mjs: the page around the game: loading, the start screen, which keys the
// page keeps from the browser, focus inside an iframe, a site whose pictures are broken, and the
// choices the page keeps in the browser's storage, or plays without where storage is refused.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { chromiumOnly } from './engine.mjs';
import {
  browserForFile, colours, differences, fieldCells, frames, need, nextFrames, openGame, openPage,
  playing, readCanvas, shown, startBox, text, waitForCanvas, waitFrames,
} from './lib.mjs';
import { serve } from '../../web/serve.mjs';

const browser = browserForFile();

// The panel's lines, as the page shows them.
async function panelLines(page) {
  return (await text(page, '#panel')).split('\n').filter((line) => line !== '');
}

test('the page loads: no error, no failed request, a 1280x720 canvas, progress lines', async () => {
  const { page, problems } = await openPage(browser());
  await page.goto(need('FOURFALL_SITE_URL'));
  await waitFrames(page, 2);

  const size = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    return [canvas.width, canvas.height];
  });
  assert.deepEqual(size, [1280, 720]);

  // The game's own icon, from the site itself.
  const icon = await page.evaluate(async () => {
    const href = document.querySelector('link[rel~="icon"]')?.href;
    if (!href) return null;
    const response = await fetch(href);
    return { href, status: response.status, type: response.headers.get('content-type') };
  });
  assert.ok(icon, 'the page names no icon');
  assert.equal(new URL(icon.href).origin, new URL(need('FOURFALL_SITE_URL')).origin);
  assert.equal(icon.status, 200);
  assert.equal(icon.type, 'image/png');

  // Every request the page made stays in the site's own folder.
  const requests = await page.evaluate(() => [
    ...performance.getEntriesByType('navigation'), ...performance.getEntriesByType('resource'),
  ].map((entry) => entry.name));
  assert.ok(requests.some((url) => url.endsWith('/fourfall.wasm')), `requests: ${requests}`);
  for (const url of requests)
    assert.ok(url.startsWith(need('FOURFALL_SITE_URL')), `request outside the site: ${url}`);

  // The progress lines, in the desktop program's order; only the first names a different place.
  const desktop = readFileSync(join(need('FOURFALL_DESKTOP_REFERENCE'), 'frames.out'), 'utf8')
    .split('\n').filter((line) => line !== '');
  const lines = await panelLines(page);
  const first = lines.findIndex((line) => line.endsWith('/../Resources'));
  assert.ok(first >= 0, `no resource directory line in the panel: ${JSON.stringify(lines)}`);
  assert.deepEqual(lines.slice(first + 1, first + desktop.length), desktop.slice(1));
  assert.deepEqual(problems, []);
});

test('the start screen: the picture moves, the box and its texts stay', async () => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'));
  const first = await readCanvas(page);
  await nextFrames(page, 5);
  const second = await readCanvas(page);

  const outside = differences(first, second, { except: startBox });
  const outsideArea = 1280 * 720 - startBox.w * startBox.h;
  assert.ok(outside.count > outsideArea / 2,
    `only ${outside.count} of ${outsideArea} pixels outside the text box changed`);
  assert.equal(differences(first, second, { rect: startBox }).count, 0, 'the text box changed');

  // The box holds black and the three text colours.
  assert.deepEqual([...colours(first, startBox)].sort(),
    ['0,0,0', '0,0,255', '255,0,0', '255,255,255']);
  assert.deepEqual(problems, []);
});

test('the game\'s keys have their default prevented, F5, F11 and Ctrl+R do not', async () => {
  const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'));
  // Every keydown is kept, and its defaultPrevented read once its dispatch is over, after every
  // handler has run. A key that keeps its browser meaning may reload the page (F5, Ctrl+R); that
  // is no prevented default either, and the page is watched again.
  const watch = () => page.evaluate(() => {
    window.seenKeys = [];
    window.marker = true;
    window.addEventListener('keydown', (event) => window.seenKeys.push(event), true);
  });
  await watch();
  const prevented = async (key) => {
    await page.keyboard.press(key);
    return page.evaluate(() => {
      if (!window.marker) return 'reloaded';
      const event = window.seenKeys.pop();
      return event ? event.defaultPrevented : 'no keydown';
    });
  };
  const cases = [
    ['ArrowLeft', true], ['ArrowRight', true], ['ArrowUp', true], ['ArrowDown', true],
    ['Space', true], ['l', true], ['Enter', true],
    ['F5', false], ['F11', false], ['Control+r', false], ['Control+l', false], ['a', false],
    // Last: Escape ends the game.
    ['Escape', true],
  ];
  for (const [key, expected] of cases) {
    const got = await prevented(key);
    if (got === 'reloaded') {
      assert.equal(expected, false, `${key} reloaded the page`);
      await waitFrames(page, 2);
      await watch();
    } else {
      assert.equal(got, expected, `${key}: defaultPrevented`);
    }
  }
  assert.deepEqual(problems, []);
});

test('in an iframe, a click outside and a click on the canvas give the game the keys again',
  {
    skip: chromiumOnly('the game is read inside a cross-origin iframe through Playwright\'s frames'),
  },
  async (t) => {
    const site = need('FOURFALL_SITE_URL');
    const { page, problems } = await openPage(browser());
    // A game host's page on another origin (localhost, not 127.0.0.1), with something else to
    // click.
    const hostDir = mkdtempSync(join(tmpdir(), 'fourfall-host-'));
    writeFileSync(join(hostDir, 'index.html'),
      `<!doctype html><title>host</title><link rel="icon" href="data:,">
       <button id="outside">elsewhere</button>
       <iframe id="game" src="${site}" width="1300" height="800"></iframe>`);
    const host = await serve(hostDir);
    t.after(async () => {
      await host.close();
      rmSync(hostDir, { recursive: true });
    });
    await page.goto(`http://localhost:${host.port}/`);
    const frame = page.frameLocator('#game');
    const game = page.frames().find((f) => f.url() === site);
    assert.ok(game, 'the iframe did not load the site');
    await waitFrames(game, 2);
    const canvas = frame.locator('#canvas');
    await canvas.click();
    await page.keyboard.press('Enter');
    await nextFrames(game, 3);
    const before = await fieldCells(game, 1);
    assert.ok(before.length > 0, 'no piece in the bottom field after Return');

    // With the keyboard elsewhere the game sees no key. Its frame lost the focus, so it paused,
    // and it plays on only when told: a click on the canvas and P.
    await page.click('#outside');
    await page.keyboard.press('ArrowLeft');
    await canvas.click();
    await page.keyboard.press('p');
    await nextFrames(game, 3);
    const unmoved = await fieldCells(game, 1);
    assert.deepEqual(unmoved.map((c) => c.column), before.map((c) => c.column),
      'the piece moved while the keyboard was outside the game');

    // The bottom field's pieces fall down the screen: Left moves them one column left.
    await page.keyboard.press('ArrowLeft');
    await nextFrames(game, 3);
    const moved = await fieldCells(game, 1);
    assert.deepEqual(moved.map((c) => c.column), before.map((c) => c.column - 1),
      'Left after a click on the canvas did not move the piece');
    assert.deepEqual(problems, []);
  });

test('a site without img/list.txt shows the error on the page', async () => {
  const { page } = await openPage(browser());
  await page.goto(need('FOURFALL_BROKEN_URL'));
  await page.waitForFunction(() => window.fourfall?.ended === true, null, { timeout: 30000 });
  const message = 'Error opening list file: img/list.txt';
  assert.ok((await panelLines(page)).includes(message), 'the panel does not show the error');
  assert.ok(await shown(page, '#ended'), '#ended is not shown');
  const said = await text(page, '#ended');
  assert.ok(said.includes('The game has ended.'), `#ended says: ${said}`);
  assert.ok(said.includes(message), `#ended does not show the error: ${said}`);
  assert.equal(await page.evaluate(() => window.fourfall.status), 1);
  assert.equal(await frames(page), 0, 'the broken site drew frames');
});

// What the page shows of the choices it keeps: the sound button, and the touch buttons' switch
// with the buttons themselves (on a desktop, shown only when switched on by hand).
function shownChoices(page) {
  return page.evaluate(() => ({
    sound: document.getElementById('sound').textContent,
    switch: document.getElementById('touch-switch').hidden ? 'hidden'
      : document.getElementById('touch-switch').textContent,
    buttons: !document.getElementById('touch-left').hidden,
  }));
}

test('the choices kept by an earlier visit are shown, under the names a player\'s browser has '
     + 'them, and the game reaches them by the same short names', async () => {
  const site = need('FOURFALL_SITE_URL');
  const { page, problems } = await openPage(browser());
  // Written straight into the browser's storage, as an earlier build kept them; then a new visit.
  await page.goto(site);
  await waitFrames(page, 2);
  await page.evaluate(() => {
    localStorage.setItem('fourfall.muted', '1');
    localStorage.setItem('fourfall.touch', '1');
  });
  await page.reload();
  await waitFrames(page, 2);
  assert.deepEqual(await shownChoices(page),
                   { sound: 'Sound: off', switch: 'Buttons: on', buttons: true });

  // The switch keeps its new choice under the same name.
  await page.click('#touch-switch');
  assert.equal(await page.evaluate(() => localStorage.getItem('fourfall.touch')), '0');
  assert.equal((await shownChoices(page)).buttons, false);

  // The game's way in, and a name that is none of the kept ones, refused rather than kept under
  // a key no one reads.
  const reached = await page.evaluate(() => {
    const refused = (call) => {
      try {
        call();
        return false;
      } catch (e) {
        return true;
      }
    };
    return {
      muted: Module.storage.get('muted'),
      get: refused(() => Module.storage.get('mute')),
      set: refused(() => Module.storage.set('fourfall.muted', '0')),
    };
  });
  assert.deepEqual(reached, { muted: '1', get: true, set: true });
  assert.equal(await page.evaluate(() => localStorage.getItem('fourfall.muted')), '1');
  assert.deepEqual(problems, []);
});

test('a page refused storage plays with the defaults, and M still shows on the sound button',
  async () => {
    const { page, problems } = await openPage(browser(), {
      scripts: [
        // As a browser with storage switched off for the site: the very property throws.
        () => Object.defineProperty(window, 'localStorage', {
          get: () => {
            throw new DOMException('The operation is insecure.', 'SecurityError');
          },
        }),
      ],
    });
    await page.goto(need('FOURFALL_SITE_URL'));
    await waitFrames(page, 2);
    assert.deepEqual(await shownChoices(page),
                     { sound: 'Sound: on', switch: 'hidden', buttons: false });
    assert.deepEqual(await page.evaluate(() => [fourfall.storage.get('muted'),
                                                fourfall.storage.set('muted', '1')]),
                     [null, false]);

    await page.click('#canvas');
    await page.keyboard.press('Enter');
    await waitForCanvas(page, playing, 'the status line');
    await page.keyboard.press('m');
    await nextFrames(page, 2);
    assert.equal((await shownChoices(page)).sound, 'Sound: off');
    assert.equal(await page.evaluate(() => window.fourfall.ended), false);
    assert.deepEqual(problems, []);
  });

// tests/web/site.test.mjs: the site as a player meets it: installable (manifest and icons), played
// offline after one visit, replaced whole by a new build and never by one the host could not give
// whole, honest about files it cannot get (with Retry), too old a browser or a page opened as a
// file told so, keys that belong to whoever has the focus, and a pass that throws ending with the
// shutdown. Each test serves its own copy of the site on a port of its own, so that its offline
// copy is its own.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  cpSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, relative } from 'node:path';
import { test } from 'node:test';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromiumOnly } from './engine.mjs';
import {
  browserForFile, fieldCells, frames, need, nextFrames, openPage, playing, shown, text,
  waitForCanvas, waitFrames, waitInPage,
} from './lib.mjs';
import { serve } from '../../web/serve.mjs';

const browser = browserForFile();
const root = join(dirname(fileURLToPath(import.meta.url)), '../..');

// A copy of the built site, served for this test alone; removed after it.
async function siteCopy(t, options = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'fourfall-site-'));
  cpSync(need('FOURFALL_SITE_DIR'), dir, { recursive: true });
  const server = await serve(dir, 0, options);
  t.after(async () => {
    await server.close();
    rmSync(dir, { recursive: true, force: true });
  });
  return { dir, server, url: `http://127.0.0.1:${server.port}/` };
}

// Runs in the page before its scripts: notes every address the page asks for, by request
// (XMLHttpRequest, fetch) or by an element it adds (a script, a link), whether or not it loads.
function watchRequests() {
  const asked = [];
  window.fourfallAsked = asked;
  const note = (url) => asked.push(new URL(String(url), location.href).pathname);
  const open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    note(url);
    return open.call(this, method, url, ...rest);
  };
  const fetched = window.fetch;
  window.fetch = (input, ...rest) => {
    note(input instanceof Request ? input.url : input);
    return fetched(input, ...rest);
  };
  new MutationObserver((changes) => {
    for (const change of changes)
      for (const node of change.addedNodes)
        if (node.src || node.href) note(node.src || node.href);
  }).observe(document, { childList: true, subtree: true });
}

// The paths the page asked for (see watchRequests) and those its own timing lists as loaded. (In
// WebKit a page opened as a file runs no script before its own, which come through the proxy of
// http pages alone: there its timing is read.)
function requested(page) {
  return page.evaluate(() => [...(window.fourfallAsked ?? []),
    ...performance.getEntriesByType('resource').map((entry) => new URL(entry.name).pathname)]);
}

// Gives an element of the page the focus.
function focus(page, selector) {
  return page.evaluate((s) => document.querySelector(s).focus(), selector);
}

// The files of a site folder, by their names relative to it, but the service worker itself: the
// files that the build's worker keeps.
function siteFiles(dir) {
  return readdirSync(dir, { recursive: true, withFileTypes: true })
    .filter((entry) => entry.isFile())
    .map((entry) => relative(dir, join(entry.parentPath ?? entry.path, entry.name)))
    .filter((name) => name !== 'sw.js');
}

// A page of the site's folder that is no file of its build, which the worker leaves to the network
// and which runs none of the game's scripts: a visit to it is a client of the worker that starts
// no game and hands over to no new build. It names an icon of its own, so that no engine asks the
// site for one. It is put in dir until remove() takes it away: a build made meanwhile would list
// it among its files.
function probePage(dir, site) {
  const file = join(dir, 'probe.html');
  writeFileSync(file, '<!doctype html><title>probe</title><link rel="icon" href="data:,">');
  return {
    url: new URL('probe.html', site).href,
    remove: () => rmSync(file, { force: true }),
  };
}

// Waits, 30 s at most, until the site would start with no network: the worker is activated and
// controls the page, its one cache holds every file of the site in dir, and a new visit to the
// site's folder is controlled by it from the start. (On a busy machine Chromium may send a
// navigation to the network for a while after the worker has taken over, until the registration
// is found for navigations too.)
async function waitOffline(page, dir) {
  const end = Date.now() + 30000;
  await waitInPage(page, async (files) => {
    const registration = await navigator.serviceWorker.getRegistration();
    const active = registration?.active;
    const controller = navigator.serviceWorker.controller;
    if (!active || active.state !== 'activated' || controller?.scriptURL !== active.scriptURL)
      return false;
    const names = (await caches.keys()).filter((name) => name.startsWith('fourfall-'));
    if (names.length !== 1) return false;
    const cache = await caches.open(names[0]);
    for (const file of files)
      if (!(await cache.match(file))) return false;
    return true;
  }, siteFiles(dir), { what: 'no worker with every file of the site', timeout: end - Date.now(),
                       polling: 200 });
  // A visit to the probe page shows whether navigations find the worker without starting a second
  // game; it is taken away once the tab is back at the game.
  const game = await page.url();
  const probe = probePage(dir, game);
  for (;;) {
    await page.goto(probe.url);
    if (await page.evaluate(() => navigator.serviceWorker.controller !== null)) break;
    assert.ok(Date.now() < end, 'a new visit is still not controlled by the worker after 30 s');
    await page.waitForTimeout(200);
  }
  await page.goto(game);
  await waitFrames(page, 2);
  probe.remove();
}

test('the manifest names the game, full screen and landscape, with its icons', async (t) => {
  const { url } = await siteCopy(t);
  const { page, problems } = await openPage(browser());
  await page.goto(url);
  await waitFrames(page, 2);
  const found = await page.evaluate(async () => {
    const link = document.querySelector('link[rel="manifest"]');
    const manifest = await (await fetch(link.href)).json();
    const icons = [];
    for (const icon of manifest.icons) {
      const bitmap = await createImageBitmap(await (await fetch(icon.src)).blob());
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      const corner = context.getImageData(0, 0, 1, 1).data[3];
      icons.push({ ...icon, width: bitmap.width, height: bitmap.height, corner });
    }
    return { manifest, icons };
  });
  const { manifest, icons } = found;
  assert.equal(manifest.name, 'fourfall');
  assert.equal(manifest.short_name, 'fourfall');
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  assert.ok(manifest.background_color && manifest.theme_color, 'no colours');
  for (const size of [192, 512])
    for (const purpose of ['any', 'maskable']) {
      const icon = icons.find((i) => i.sizes === `${size}x${size}` && i.purpose === purpose);
      assert.ok(icon, `no ${purpose} icon of ${size}`);
      assert.deepEqual([icon.width, icon.height], [size, size], icon.src);
      // The plain icon leaves its corners clear round its rounded plate; a maskable one is
      // cut by the home screen and must fill them.
      assert.equal(icon.corner, purpose === 'maskable' ? 255 : 0, `${icon.src}: corner alpha`);
    }
  assert.deepEqual(problems, []);
});

test('after one visit the game starts with the network off, and Return starts a game',
  async (t) => {
    const { dir, server, url } = await siteCopy(t);
    const { page, problems } = await openPage(browser(), { serviceWorkers: 'allow' });
    await page.goto(url);
    await waitFrames(page, 2);
    await waitOffline(page, dir);

    // No network: the site's server is gone, and every request to it fails.
    await server.close();
    await page.reload();
    await waitFrames(page, 2);
    await page.click('#canvas');
    await page.keyboard.press('Enter');
    await waitForCanvas(page, playing, 'the status line');
    assert.equal(await page.evaluate(() => window.fourfall.failed), null);
    assert.deepEqual(problems, []);
  });

// Makes the site in dir its next build: a page that looks different and a module that says it is
// new, with the worker written for them as the build writes it.
function buildAgain(dir) {
  const index = join(dir, 'index.html');
  writeFileSync(index, readFileSync(index, 'utf8').replace('<h1>fourfall</h1>',
                                                           '<h1>fourfall, built again</h1>'));
  writeFileSync(join(dir, 'fourfall.js'),
                `${readFileSync(join(dir, 'fourfall.js'), 'utf8')}\nwindow.builtAgain = true;\n`);
  execFileSync('cmake', [`-DSITE=${dir}`, `-DTEMPLATE=${join(root, 'web/sw.js')}`, '-P',
                         join(root, 'web/stamp_worker.cmake')]);
}

// Whether this visit runs the build buildAgain made; a visit that runs the new page with the old
// module, or the reverse, fails.
async function newBuildRuns(page, what) {
  const seen = await page.evaluate(() => ({
    page: document.querySelector('h1').textContent,
    module: window.builtAgain === true,
  }));
  assert.equal(seen.module, seen.page === 'fourfall, built again',
               `${what} mixed two builds: ${JSON.stringify(seen)}`);
  return seen.module;
}

// Visits the page again until it runs the new build, each visit one build whole; 5 visits at most.
async function visitUntilNewBuild(page) {
  for (let visits = 1; ; ++visits) {
    await page.reload();
    await waitFrames(page, 2);
    if (await newBuildRuns(page, `visit ${visits}`)) return;
    assert.ok(visits < 5, 'the new build did not come within 5 visits');
    // The browser looks for a new worker at each visit; let it finish installing it.
    await waitInPage(page, async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      return registration && !registration.installing && !registration.waiting;
    }, null, { what: 'the new worker did not end its install' });
  }
}

test('a new build replaces the old one whole on a later visit, and the old cache goes',
  async (t) => {
    const { dir, url } = await siteCopy(t);
    const { page, problems } = await openPage(browser(), { serviceWorkers: 'allow' });
    await page.goto(url);
    await waitFrames(page, 2);
    await waitOffline(page, dir);
    const [oldCache] = await page.evaluate(() => caches.keys());

    buildAgain(dir);
    await visitUntilNewBuild(page);
    const names = await page.evaluate(() => caches.keys());
    assert.equal(names.length, 1, `caches: ${names}`);
    assert.notEqual(names[0], oldCache, 'the old build\'s cache is still the one in use');
    assert.deepEqual(problems, []);
  });

// Holds the page's download of the module (fourfall.js) until window.letModuleCome() is called,
// once the test has asked for it in the tab's session storage; the page's later loads in the
// same tab download it at once. Run before the page's scripts.
function holdModuleOnce() {
  if (!location.protocol.startsWith('http')) return;
  if (sessionStorage.getItem('hold the module') !== 'yes') return;
  sessionStorage.removeItem('hold the module');
  const released = new Promise((done) => (window.letModuleCome = done));
  const { open, send } = XMLHttpRequest.prototype;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    this.isModule = new URL(url, location.href).pathname.endsWith('/fourfall.js');
    return open.call(this, method, url, ...rest);
  };
  XMLHttpRequest.prototype.send = function (...args) {
    if (!this.isModule) return send.apply(this, args);
    window.moduleHeld = true;
    released.then(() => send.apply(this, args));
  };
}

test('a new build that takes over while a page still downloads its files is never mixed with '
     + 'the old one: the page starts again, the new build whole', async (t) => {
  const { dir, url } = await siteCopy(t);
  const { page, problems } = await openPage(browser(), {
    serviceWorkers: 'allow', scripts: [holdModuleOnce],
  });
  await page.goto(url);
  await waitFrames(page, 2);
  await waitOffline(page, dir);

  // The next build, installed and waiting, while the tab shows a page of the site that runs none
  // of its scripts, so that nothing hands over to the next build but the test.
  buildAgain(dir);
  const probe = probePage(dir, url);
  t.after(() => probe.remove());
  await page.goto(probe.url);
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await waitInPage(page, async () =>
    (await navigator.serviceWorker.getRegistration()).waiting?.state === 'installed',
  null, { what: 'the next build was not installed' });

  // A visit that has the old build's page and is still downloading the module when the next
  // build takes over.
  await page.evaluate(() => sessionStorage.setItem('hold the module', 'yes'));
  await page.goto(url);
  await page.waitForFunction(() => window.moduleHeld === true, null, { timeout: 30000 });
  assert.equal(await text(page, 'h1'), 'fourfall', 'the visit has the new page');
  await page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const next = registration.waiting;
    next.postMessage('take over');
    await new Promise((done) => {
      const check = () => next.state === 'activated' && done();
      next.addEventListener('statechange', check);
      check();
    });
  });
  await page.evaluate(() => window.letModuleCome());
  await waitFrames(page, 2);
  assert.equal(await newBuildRuns(page, 'the visit taken over'), true,
               'the visit taken over runs the old build');
  assert.equal(await page.evaluate(() => window.fourfall.failed), null);
  assert.deepEqual(problems, []);
});

// Runs in the page before its scripts: notes how each install of a new build of the site's worker
// that the page sees ends (window.installsEnded), whichever started it (the browser at the visit,
// or the page's own look for a new build): 'redundant' when the browser gave it up, 'installed'
// or 'activated' when it was installed.
function watchInstalls() {
  const ended = [];
  window.installsEnded = ended;
  // A page that has no workers (the browser's blank page before the first visit) has none to see.
  if (!navigator.serviceWorker) return;
  const watch = (worker) => {
    if (!worker) return;
    const check = () => {
      if (['installed', 'activated', 'redundant'].includes(worker.state)) {
        worker.removeEventListener('statechange', check);
        ended.push(worker.state);
      }
    };
    worker.addEventListener('statechange', check);
  };
  navigator.serviceWorker.getRegistration().then((registration) => {
    if (!registration) return;
    watch(registration.installing);
    registration.addEventListener('updatefound', () => watch(registration.installing));
  });
}

// How the next install of a new build the page sees ends (see watchInstalls), 30 s at most.
function installEnded(page) {
  return waitInPage(page, () => window.installsEnded?.[0], null,
                    { what: 'no install of a new build ended' });
}

// A visit that plays: the old build's page and module, no failure, and Return starts a game.
async function oldBuildPlays(page, what) {
  await waitFrames(page, 2);
  assert.equal(await newBuildRuns(page, what), false, `${what}: the new build runs`);
  assert.equal(await page.evaluate(() => window.fourfall.failed), null, `${what}: a failure`);
  await page.click('#canvas');
  await page.keyboard.press('Enter');
  await waitForCanvas(page, playing, `${what}: the status line`);
}

// Ways a host fails to give a file of the site, each with what the page must say of it (the file
// and the reason) and how the host is mended: spoil and mend take the site's folder (dir) and its
// server's table of wrong types (types, siteCopy's option).
const hostFailures = [
  {
    what: 'the module missing',
    file: 'fourfall.wasm',
    reason: /404/,
    spoil: ({ dir }) => renameSync(join(dir, 'fourfall.wasm'), join(dir, 'away')),
    mend: ({ dir }) => renameSync(join(dir, 'away'), join(dir, 'fourfall.wasm')),
  },
  {
    what: 'the pictures missing',
    file: 'fourfall.data',
    reason: /404/,
    spoil: ({ dir }) => renameSync(join(dir, 'fourfall.data'), join(dir, 'away')),
    mend: ({ dir }) => renameSync(join(dir, 'away'), join(dir, 'fourfall.data')),
  },
  {
    what: 'the module as text/plain',
    file: 'fourfall.wasm',
    reason: /text\/plain.*application\/wasm/,
    spoil: ({ types }) => (types['.wasm'] = 'text/plain'),
    mend: ({ types }) => delete types['.wasm'],
  },
  {
    // As a host's "not found" page that comes with status 200.
    what: 'the pictures as a page of HTML',
    file: 'fourfall.data',
    reason: /text\/html.*binary data/,
    spoil: ({ types }) => (types['.data'] = 'text/html'),
    mend: ({ types }) => delete types['.data'],
  },
];

test('a new build the host cannot give whole is never kept: the old one plays on, online and '
     + 'offline, and once the host is mended the new one comes whole', async (t) => {
  for (const failure of hostFailures) {
    await t.test(failure.what, async (t) => {
      const types = {};
      const { dir, server, url } = await siteCopy(t, { types });
      const { context, page, problems } = await openPage(browser(), {
        serviceWorkers: 'allow', scripts: [watchInstalls],
      });
      t.after(() => context.close());
      await page.goto(url);
      await waitFrames(page, 2);
      await waitOffline(page, dir);
      const [oldCache] = await page.evaluate(() => caches.keys());

      // The next build, one of whose files the host fails to give.
      buildAgain(dir);
      failure.spoil({ dir, types });
      await page.reload();
      assert.equal(await installEnded(page), 'redundant',
                   'the new build was installed all the same');
      await oldBuildPlays(page, 'online, the new build given up');
      // The old build's cache alone: the given-up build left none. (The browser may try the new
      // build again meanwhile; each try's cache goes with it.)
      await waitInPage(page, async (old) => (await caches.keys()).join() === old, oldCache,
        { what: 'the caches did not come to the old build\'s alone', timeout: 10000 });

      // No network: the host is gone, and every request to it fails. The old build still starts.
      await server.close();
      await page.reload();
      await oldBuildPlays(page, 'offline');

      // The host back and mended, at the same address: the new build comes, whole.
      failure.mend({ dir, types });
      const again = await serve(dir, server.port, { types });
      t.after(() => again.close());
      await visitUntilNewBuild(page);
      await waitOffline(page, dir);
      const names = await page.evaluate(() => caches.keys());
      assert.equal(names.length, 1, `caches: ${names}`);
      assert.notEqual(names[0], oldCache, 'the old build\'s cache is still the one in use');
      assert.equal(await page.evaluate(() => window.fourfall.failed), null);
      assert.deepEqual(problems, []);
    });
  }
});

test('a file that cannot be had is named with its reason and Retry; once back, Retry plays',
  { skip: chromiumOnly('a download failed on purpose through Playwright\'s routes') },
  async (t) => {
    const types = {};
    const { dir, url } = await siteCopy(t, { types });
    const cases = [
      ...hostFailures,
      {
        what: 'the network failing for the pictures',
        file: 'fourfall.data',
        reason: /network failed/,
        spoil: ({ page }) => page.route('**/fourfall.data', (route) => route.abort('failed')),
        mend: ({ page }) => page.unroute('**/fourfall.data'),
      },
    ];
    for (const c of cases) {
      const { page, context } = await openPage(browser());
      await c.spoil({ dir, types, page });
      await page.goto(url);
      const failed = page.locator('#failed');
      await failed.waitFor({ state: 'visible', timeout: 20000 });
      const text = await failed.innerText();
      assert.ok(text.includes(c.file), `${c.what}: the message names no ${c.file}: ${text}`);
      assert.match(text, c.reason, `${c.what}: ${text}`);
      assert.ok(await page.locator('#retry').isVisible(), `${c.what}: no Retry`);
      assert.equal(await frames(page), 0, `${c.what}: frames drawn`);
      await c.mend({ dir, types, page });
      await page.locator('#retry').click();
      await waitFrames(page, 2);
      assert.ok(await failed.isHidden(), `${c.what}: the failure stays after Retry`);
      await context.close();
    }
  });

test('a browser without WebAssembly SIMD is told it is too old, and nothing is downloaded',
  async (t) => {
    const { url } = await siteCopy(t);
    const { page } = await openPage(browser(), {
      scripts: [watchRequests, () => {
        WebAssembly.validate = () => false;
      }],
    });
    await page.goto(url);
    await page.waitForFunction(() => !document.getElementById('failed').hidden, null,
                               { timeout: 20000 });
    const said = await text(page, '#failed');
    assert.match(said, /too old.*WebAssembly SIMD/s);
    assert.match(said, /Chrome.*91.*Firefox.*89.*Safari 16\.4/s);
    const game = /^\/fourfall\.(wasm|data|js|data\.js)$/;
    assert.deepEqual((await requested(page)).filter((p) => game.test(p)), []);
  });

test('a page opened as a file says to serve it, and downloads nothing of the game', async (t) => {
  const { dir } = await siteCopy(t);
  const { page } = await openPage(browser(), { scripts: [watchRequests] });
  await page.goto(pathToFileURL(join(dir, 'index.html')).href);
  await page.waitForFunction(() => !document.getElementById('failed').hidden, null,
                             { timeout: 20000 });
  assert.match(await text(page, '#failed'),
               /opened as a file.*serve the folder over http or https/s);
  assert.equal(await shown(page, '#retry'), false, 'Retry would fail the same way');
  const game = /\/fourfall\.(wasm|data|js|data\.js)$/;
  assert.deepEqual((await requested(page)).filter((p) => game.test(p)), []);
});

// The active field's piece, as columns.
async function pieceColumns(page) {
  return (await fieldCells(page, 1)).map((c) => c.column);
}

test('keys: the page\'s buttons work by keyboard, Escape on one leaves the game, a click on the '
     + 'canvas gives the arrows back to the game', async (t) => {
  const { url } = await siteCopy(t);
  const { page, problems } = await openPage(browser());
  await page.goto(url);
  await waitFrames(page, 2);

  // Escape with a button of the page focused is the button's key, not the game's: the game goes
  // on. (Frames stop when the program ends, so the wait ends on either.)
  await focus(page, '#fullscreen');
  await page.keyboard.press('Escape');
  const before = await frames(page);
  await page.waitForFunction((n) => window.fourfall.ended || window.fourfall.frames >= n,
                             before + 10, { timeout: 30000 });
  assert.equal(await page.evaluate(() => window.fourfall.ended), false,
               'Escape on the full-screen button ended the game');

  // Shift+Tab from the canvas reaches the button, above it, without leaving the page (Firefox's
  // Tab from the page's last element goes on into the browser's own controls).
  await focus(page, '#canvas');
  for (let k = 0; k < 10; ++k) {
    if (await page.evaluate(() => document.activeElement?.id === 'fullscreen')) break;
    await page.keyboard.press('Shift+Tab');
  }
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'fullscreen',
               'Shift+Tab never reached the full-screen button');

  // Enter works the button: the game's screen goes full screen, and the canvas has the keys.
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.fullscreenElement?.id === 'screen', null,
                             { timeout: 10000 });
  assert.equal(await page.evaluate(() => document.activeElement?.id), 'canvas');
  await page.evaluate(() => document.exitFullscreen());

  // Focus elsewhere, then a click on the canvas: Return starts a game, Left moves its piece, and
  // Down scrolls nothing. (Tab through the page below the canvas may have scrolled it a little
  // already, and a page as tall as the controls table makes it stays so after full screen.)
  await focus(page, '#fullscreen');
  await page.click('#canvas');
  const scrolled = await page.evaluate(() => window.scrollY);
  await page.keyboard.press('Enter');
  await waitForCanvas(page, playing, 'the status line');
  const start = await pieceColumns(page);
  assert.ok(start.length > 0, 'no piece after Return');
  await page.keyboard.press('ArrowLeft');
  await nextFrames(page, 3);
  assert.deepEqual(await pieceColumns(page), start.map((c) => c - 1), 'Left did not move the piece');
  await page.keyboard.press('ArrowDown');
  await nextFrames(page, 3);
  assert.equal(await page.evaluate(() => window.scrollY), scrolled, 'the page scrolled');
  assert.deepEqual(problems, []);
});

test('a pass that throws ends the program with its message, and the shutdown stops the timers',
  async (t) => {
    const { url } = await siteCopy(t);
    // Every timer the page sets, counted; SDL's timers are the page's timeouts.
    const { page } = await openPage(browser(), {
      scripts: [() => {
        const set = window.setTimeout;
        window.timeoutsSet = 0;
        window.setTimeout = (...args) => {
          ++window.timeoutsSet;
          return set(...args);
        };
      }],
    });
    await page.goto(url);
    await waitFrames(page, 2);
    await page.click('#canvas');
    await page.keyboard.press('Enter');
    await waitForCanvas(page, playing, 'the status line');

    await page.evaluate(() => Module._fourfall_throw_in_next_pass());
    await page.waitForFunction(() => window.fourfall.ended, null, { timeout: 10000 });
    assert.equal(await page.evaluate(() => window.fourfall.status), 1);
    const ended = await text(page, '#ended');
    assert.match(ended, /Unexpected error: a pass failed on purpose/);

    // The game's 25 ms tick alone would set some 80 timeouts in two seconds.
    const counted = await page.evaluate(() => window.timeoutsSet);
    await page.waitForTimeout(2000);
    const later = await page.evaluate(() => window.timeoutsSet);
    assert.ok(later - counted <= 2, `${later - counted} timeouts set after the program ended`);
  });

// web/sw.js: the site's service worker. It keeps every file of one build of the site, so that
// after one visit the game starts without a network, and it never mixes two builds: each build's
// worker carries that build's version and file list (written in by the build), fills a cache of
// its own with all of the files before it counts as installed, serves from that cache alone, and
// deletes every other build's cache once it takes over. The build writes in the files' types
// too (web/file_types.js). Each file it keeps is marked with its build, so that a page it took
// over while the page still loaded finds the files of another build than its own, and starts
// again (web/download.js).
'use strict';

const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = `fourfall-${VERSION}`;

// The page's web/file_types.js, written in whole by the build.
@FILE_TYPES@

// A file as this build keeps it: marked with the build it belongs to, the page on its root element
// and every file by a header, so that a page can tell whether the files it gets are of its own
// build (web/download.js) when a newer build takes over while it loads. (The page is written
// anew, so its length is no longer the server's.)
async function marked(name, response) {
  const headers = new Headers(response.headers);
  headers.set('Fourfall-Build', VERSION);
  let body = response.body;
  if (name === 'index.html') {
    body = (await response.text()).replace(/<html(?=[\s>])/, `<html data-build="${VERSION}"`);
    headers.delete('content-length');
  }
  return new Response(body, { status: response.status, statusText: response.statusText, headers });
}

// Every file fetched anew from the server (past the browser's HTTP cache), all or nothing: a
// build that cannot be had whole is not installed, and the old one goes on serving. A failed
// answer, or a file of the wrong type, would stay in the cache for every later visit, the host
// mended or not: neither is taken.
self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await Promise.all(FILES.map(async (name) => {
        const response = await fetch(name, { cache: 'no-store' });
        if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
        const wrong = self.fourfall.wrongType(name, response.headers.get('content-type'));
        if (wrong) throw new Error(`${name} ${wrong}`);
        await cache.put(name, await marked(name, response));
      }));
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
  })());
});

// A page that has all its files asks the new build's worker to take over. Pages still running
// the old build keep the files they already have; the next visit gets the new build whole.
self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys())
      if (name.startsWith('fourfall-') && name !== CACHE) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The site's own files come from this build's cache; anything else goes to the network as it
// would without a worker. A page of the site (the folder itself or index.html) is this build's
// page.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  if (name === '' && request.mode === 'navigate') name = 'index.html';
  if (!FILES.includes(name)) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    return (await cache.match(name)) || fetch(request);
  })());
});

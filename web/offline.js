// web/offline.js: the service worker's updates. The site's worker (web/sw.js) keeps one whole
// build for playing offline; the page registers it once it has every file it needs, hands over
// to a newer build for the next visit, and asks for a newer build before the game starts.
'use strict';
(() => {
  const fourfall = window.fourfall ??= {};

  // Once this page has every file it needs, a newer build that the service worker has ready
  // takes over: the next visit is that build, whole.
  fourfall.keepOffline = () => {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').then((registration) => {
      // Where service workers are switched off, some browsers give no registration.
      if (!registration) return;
      // A new build's worker may be installing already (the browser looks for one at each
      // visit), be waiting, or turn up later.
      const watch = (worker) => {
        if (!worker) return;
        const takeOver = () => {
          if (worker.state === 'installed') worker.postMessage('take over');
        };
        takeOver();
        worker.addEventListener('statechange', takeOver);
      };
      watch(registration.installing);
      watch(registration.waiting);
      registration.addEventListener('updatefound', () => watch(registration.installing));
    }, (error) => console.warn(`Playing online only: ${error.message}`));
  };

  // A visit that the worker serves asks for a newer build before the game starts, and waits for
  // the answer a few seconds at most: while the game's animation frames run, Chromium starts no
  // update of the worker, neither the page's nor its own. A new build found here is installed
  // beside the game and takes over (keepOffline), for the next visit.
  fourfall.lookForNewBuild = async () => {
    if (!('serviceWorker' in navigator) || !navigator.serviceWorker.controller) return;
    try {
      const registration = await navigator.serviceWorker.getRegistration();
      if (!registration?.active || registration.installing || registration.waiting) return;
      await Promise.race([registration.update(),
                          new Promise((done) => setTimeout(done, 3000))]);
    } catch (error) {
      // Offline, or the server is away: the build at hand plays.
    }
  };
})();

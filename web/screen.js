// web/screen.js: what the page does for the screen it is shown on. The canvas keeps the game's
// 1280x720 pixels and is shown as large as fits, each game pixel a whole number of the screen's
// own pixels, so that every pixel is a sharp block of one size; and the screen stays on while a
// game is played.
'use strict';
(() => {
  const root = document.documentElement;
  const canvas = document.getElementById('canvas');
  const box = document.getElementById('screen');
  const play = document.getElementById('play');
  const header = document.querySelector('header');
  const columns = [document.getElementById('touch-left'), document.getElementById('touch-right')];
  const upright = matchMedia('(orientation: portrait)');

  // On a screen of small pixels, two or more to a CSS pixel, smooth scaling blurs by less than
  // the eye sees, and a whole multiple may leave much of the screen empty (1280 device pixels of
  // the 1800 a phone held sideways has for the game). There the largest size is taken, smooth,
  // unless a whole multiple keeps this share of it.
  const SMALL_PIXELS = 2;
  const CRISP_SHARE = 3 / 4;

  // The room for the canvas, in CSS pixels.
  function room() {
    if (document.fullscreenElement === box) return [box.clientWidth, box.clientHeight];
    if (!root.classList.contains('touch')) {
      return [root.clientWidth, innerHeight - header.offsetHeight];
    }
    if (!upright.matches) return [box.clientWidth, box.clientHeight];
    // Upright, the buttons below take what they need, and the canvas the rest.
    const below = Math.max(...columns.map((column) => column.offsetHeight));
    const gap = parseFloat(getComputedStyle(play).rowGap) || 0;
    return [play.clientWidth, play.clientHeight - below - gap];
  }

  // The canvas's size on the screen: pixelated at a whole number of device pixels per game
  // pixel where one fits; below one device pixel per game pixel (a phone held upright), smooth,
  // so that none of the game's one-pixel lines is dropped.
  function fit() {
    const [width, height] = room();
    if (!(width > 0 && height > 0)) return;
    const ratio = window.devicePixelRatio || 1;
    // Device pixels per game pixel at the largest size that fits (a hair more, against rounding).
    const largest = Math.min(width * ratio / canvas.width, height * ratio / canvas.height) + 1e-9;
    const whole = Math.floor(largest);
    const crisp = whole >= 1 && (ratio < SMALL_PIXELS || whole >= largest * CRISP_SHARE);
    const scale = crisp ? whole : largest;
    canvas.style.width = `${canvas.width * scale / ratio}px`;
    canvas.style.height = `${canvas.height * scale / ratio}px`;
    canvas.classList.toggle('smooth', !crisp);
  }

  // The device pixel ratio changes with the browser's zoom and when the window moves to another
  // screen; a media query on the current one says when.
  function watchRatio() {
    const query = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    query.addEventListener('change', () => {
      fit();
      watchRatio();
    }, { once: true });
  }
  for (const type of ['resize', 'orientationchange', 'fourfalllayout'])
    window.addEventListener(type, fit);
  document.addEventListener('fullscreenchange', fit);
  watchRatio();
  fit();

  // The screen stays on while a game is played, and is let go when the game is paused or over,
  // when the program has ended and when the page is hidden (where the browser lets go of it
  // anyway; it is asked for again on coming back).
  const fourfall = window.fourfall;
  let lock = null;  // the lock held, or the request for it under way
  async function keepAwake() {
    const wanted = fourfall.state === 'playing' && !fourfall.ended &&
      document.visibilityState === 'visible';
    if (wanted === (lock !== null)) return;
    if (!wanted) {
      const held = lock;
      lock = null;
      try {
        await (await held).release();
      } catch (e) {
        // Refused or let go already: nothing is held.
      }
      return;
    }
    // A page in another's frame may be denied the lock; asking then only writes an error.
    const policy = document.permissionsPolicy || document.featurePolicy;
    if (!navigator.wakeLock || (policy && !policy.allowsFeature('screen-wake-lock'))) return;
    const asked = navigator.wakeLock.request('screen');
    lock = asked;
    try {
      const sentinel = await asked;
      if (lock !== asked) return;  // let go of while it was asked for; released above
      lock = sentinel;
      sentinel.addEventListener('release', () => {
        if (lock === sentinel) lock = null;
      });
    } catch (e) {
      // Refused (no permission, a battery saver): the screen may go dark as it would anyway.
      if (lock === asked) lock = null;
    }
  }
  window.addEventListener('fourfallstate', keepAwake);
  document.addEventListener('visibilitychange', keepAwake);
})();

// web/focus.js: the canvas, where the game hears its keys, has the keyboard on load and after
// every click or tap on it, also inside a frame of another page.
'use strict';
(() => {
  const canvas = document.getElementById('canvas');
  canvas.addEventListener('mousedown', () => canvas.focus());
  canvas.addEventListener('touchstart', () => canvas.focus(), { passive: true });
  canvas.focus();
})();

// web/fullscreen.js: the full-screen button. The game's screen goes full screen; with the touch
// buttons, the whole page, buttons and all. Where the browser has no full-screen call (a phone's
// Safari), there is no button for it.
'use strict';
(() => {
  const canvas = document.getElementById('canvas');
  const button = document.getElementById('fullscreen');
  button.hidden = !document.fullscreenEnabled && !document.webkitFullscreenEnabled;
  button.addEventListener('click', () => {
    const element = document.documentElement.classList.contains('touch')
      ? document.documentElement : document.getElementById('screen');
    const request = element.requestFullscreen || element.webkitRequestFullscreen;
    Promise.resolve(request.call(element)).catch(() => {});
    canvas.focus();
  });
})();

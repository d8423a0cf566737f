// web/sound.js: the sound button. It shows the choice the game keeps in the page's storage, and
// presses M for the player: the game itself turns the sound off or on, stores the choice and
// tells the page (Module.soundChanged, web/hooks.js), which shows it here (fourfall.showSound).
'use strict';
(() => {
  const fourfall = window.fourfall ??= {};
  const canvas = document.getElementById('canvas');
  const button = document.getElementById('sound');

  fourfall.showSound = (muted) => {
    button.textContent = muted ? 'Sound: off' : 'Sound: on';
    button.setAttribute('aria-pressed', String(!muted));
  };
  fourfall.showSound(fourfall.storage.get('muted') === '1');
  button.addEventListener('click', () => {
    for (const type of ['keydown', 'keyup']) fourfall.sendKey(type, 'sound');
    canvas.focus();
  });
})();

// web/keys.js: the game's keys on the page. The page keeps the game's own keys from the browser
// while the canvas has the focus, and presses keys on the canvas for the player's buttons
// (fourfall.sendKey: the touch buttons, the sound button).
'use strict';
(() => {
  const fourfall = window.fourfall ??= {};
  const canvas = document.getElementById('canvas');

  // The keys the page's buttons press for the player, as the browser names them, with the key
  // code the game's media library reads each by.
  const buttonKeys = {
    left: {key: 'ArrowLeft', code: 'ArrowLeft', keyCode: 37},
    up: {key: 'ArrowUp', code: 'ArrowUp', keyCode: 38},
    right: {key: 'ArrowRight', code: 'ArrowRight', keyCode: 39},
    down: {key: 'ArrowDown', code: 'ArrowDown', keyCode: 40},
    shape: {key: 'Enter', code: 'Enter', keyCode: 13},
    pause: {key: 'p', code: 'KeyP', keyCode: 80},
    newgame: {key: 'n', code: 'KeyN', keyCode: 78},
    sound: {key: 'm', code: 'KeyM', keyCode: 77},
    quit: {key: 'Escape', code: 'Escape', keyCode: 27},
  };
  // Presses or lets go of the key of a button (by its name above) on the canvas, where the game
  // hears its keys. A made-up event has no key code of its own, so it is set by hand.
  fourfall.sendKey = (type, name, repeat = false) => {
    const key = buttonKeys[name];
    const event = new KeyboardEvent(type, {key: key.key, code: key.code, repeat, bubbles: true,
                                           cancelable: true});
    for (const field of ['keyCode', 'which'])
      Object.defineProperty(event, field, {value: key.keyCode});
    canvas.dispatchEvent(event);
  };

  // The game's own keys are kept from the browser: the arrows and space would scroll the page.
  // Every other key keeps its meaning (reload, full screen, zoom, closing the tab), and the game
  // still sees it go down and up: the media library asks the browser to drop many of the keys it
  // sees, and for those that request is ignored here. The keys come from the game's controls
  // table, filled into the page by the build (fourfallGameKeys).
  const gameKeys = window.fourfallGameKeys;
  const isGameKey = (e) => !e.ctrlKey && !e.altKey && !e.metaKey && gameKeys.has(e.key);
  // Only keys meant for the game: the game takes keys only while its canvas has the focus, and a
  // key for a button of the page (Tab, Enter, Space, Escape) stays the button's.
  for (const type of ['keydown', 'keypress', 'keyup']) {
    window.addEventListener(type, (e) => {
      if (e.target !== canvas) return;
      if (isGameKey(e)) e.preventDefault();
      else e.preventDefault = () => {};
    }, true);
  }
})();

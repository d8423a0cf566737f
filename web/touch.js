// web/touch.js: the buttons a touch screen plays with. Each sends the game the key press and
// release the keyboard would, on the canvas where the game hears its keys, so that everything a
// key does works unchanged. A held arrow repeats as a held key does. Quit asks for a second tap
// with no other touch between, so that a stray touch never ends a game. New game shows only once
// a game is over. The buttons show on a touch screen; a switch in the header shows or hides them
// by hand, and the choice is kept.
'use strict';
(() => {
  // A browser that cannot run the game gets no buttons for it.
  if (window.fourfallUnable) return;
  const root = document.documentElement;
  const canvas = document.getElementById('canvas');
  const toggle = document.getElementById('touch-switch');
  const columns = [document.getElementById('touch-left'), document.getElementById('touch-right')];

  // The buttons that repeat when held: the arrows. Each button presses the page's key of its name
  // (fourfall.sendKey).
  const REPEATS = new Set(['left', 'up', 'right', 'down']);
  // A held arrow: the first repeat after this long, then one every REPEAT_EVERY, as a keyboard's.
  const REPEAT_AFTER = 250;
  const REPEAT_EVERY = 50;
  // How long quit waits for its second tap.
  const QUIT_ARMED = 3000;

  const send = window.fourfall.sendKey;

  const quit = document.querySelector('.touch-key[data-key="quit"]');
  let quitTimer = 0;
  function arm(armed) {
    clearTimeout(quitTimer);
    quit.classList.toggle('armed', armed);
    quit.textContent = armed ? 'Quit?' : 'Quit';
    quit.setAttribute('aria-label', armed ? 'tap again to quit' : 'quit');
    if (armed) quitTimer = setTimeout(() => arm(false), QUIT_ARMED);
  }
  // Only two taps of quit in a row quit. A touch anywhere else between them (the canvas, the page
  // around it, a button of the header) answers the first one no, as a press of another of the
  // game's buttons does (press, below, which also sees to quit's own taps).
  document.addEventListener('pointerdown', (event) => {
    if (!event.target.closest?.('.touch-key')) arm(false);
  }, true);

  for (const button of document.querySelectorAll('.touch-key')) {
    const name = button.dataset.key;
    let pointer = null;
    let repeat = 0;
    let pressed = false;

    // The first touch of quit only arms it: nothing goes to the game.
    const press = () => {
      if (name === 'quit' && !quit.classList.contains('armed')) return;
      if (name !== 'quit') arm(false);
      pressed = true;
      button.classList.add('held');
      send('keydown', name);
      if (!REPEATS.has(name)) return;
      repeat = setTimeout(function again() {
        send('keydown', name, true);
        repeat = setTimeout(again, REPEAT_EVERY);
      }, REPEAT_AFTER);
    };
    const release = () => {
      clearTimeout(repeat);
      button.classList.remove('held');
      if (!pressed) {
        if (name === 'quit') arm(true);
        return;
      }
      pressed = false;
      if (name === 'quit') arm(false);
      send('keyup', name);
      // The keyboard goes on reaching the game.
      canvas.focus({ preventScroll: true });
    };

    button.addEventListener('pointerdown', (event) => {
      // No focus taken from the canvas, no mouse events made up after the touch.
      event.preventDefault();
      if (pointer !== null) return;
      pointer = event.pointerId;
      // The button hears the finger's end even when it slid off.
      try {
        button.setPointerCapture(pointer);
      } catch (e) {
        // A pointer the browser no longer knows: its release comes all the same.
      }
      press();
    });
    const up = (event) => {
      if (event.pointerId !== pointer) return;
      pointer = null;
      release();
    };
    button.addEventListener('pointerup', up);
    button.addEventListener('pointercancel', up);
    button.addEventListener('lostpointercapture', up);
    // A tap by a screen reader or a key on the focused button: a press and a release at once.
    button.addEventListener('click', (event) => {
      if (event.detail !== 0 || pointer !== null) return;
      press();
      release();
    });
  }

  // No menu from a long press, no pinch (Safari's gestures) on the game's part of the page.
  const play = document.getElementById('play');
  play.addEventListener('contextmenu', (event) => {
    if (root.classList.contains('touch')) event.preventDefault();
  });
  document.addEventListener('gesturestart', (event) => event.preventDefault());

  // Shown where there is a touch screen, unless switched off there; the switch itself only where
  // there is one.
  const touchScreen = matchMedia('(pointer: coarse)').matches ||
    matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0 ||
    'ontouchstart' in window;
  // Without storage (a private window of some browsers) the choice lasts for this visit.
  const storage = window.fourfall.storage;
  const chosen = storage.get('touch');
  function show(on) {
    root.classList.toggle('touch', on);
    for (const column of columns) column.hidden = !on;
    toggle.textContent = on ? 'Buttons: on' : 'Buttons: off';
    toggle.setAttribute('aria-pressed', String(on));
    window.dispatchEvent(new Event('fourfalllayout'));
  }
  toggle.hidden = !touchScreen && chosen !== '1';
  toggle.addEventListener('click', () => {
    const on = !root.classList.contains('touch');
    storage.set('touch', on ? '1' : '0');
    show(on);
    canvas.focus({ preventScroll: true });
  });
  show(chosen === null ? touchScreen : chosen === '1');

  // New game does something only once a game is over, and shows only then. Elsewhere it keeps its
  // place unseen, so that no button moves under a finger when a game ends or starts.
  const fourfall = window.fourfall;
  const newGame = document.querySelector('.touch-key[data-key="newgame"]');
  const offerNewGame = () =>
    newGame.classList.toggle('offered', fourfall.state === 'game over' && !fourfall.ended);
  window.addEventListener('fourfallstate', offerNewGame);
  offerNewGame();

  // The sound button shows the game's sound as the header's does.
  const soundKey = document.querySelector('.touch-key[data-key="sound"]');
  const header = document.getElementById('sound');
  const copy = () => soundKey.setAttribute('aria-pressed', header.getAttribute('aria-pressed'));
  new MutationObserver(copy).observe(header, { attributes: true, attributeFilter: ['aria-pressed'] });
  copy();
})();

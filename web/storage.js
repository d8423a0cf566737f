// web/storage.js: what the page and the game keep in the browser's storage between visits, each
// under the one name given here. The page's scripts reach it as fourfall.storage, the game as
// Module.storage (web/hooks.js), both by the short names below.
'use strict';
(() => {
  const fourfall = window.fourfall ??= {};

  // The short name of each thing kept, and the storage key it is kept under.
  const KEYS = {
    muted: 'fourfall.muted',  // "1" when the player turned the sound off, else "0"
    touch: 'fourfall.touch',  // "1" or "0": the touch buttons switched on or off by hand
    // The best games, in the text of the desktop's records file (the game writes and checks it).
    records: 'fourfall.records',
    // A table the game could not read, set aside whole before the game saved a new one.
    recordsDamaged: 'fourfall.records.damaged',
  };

  // The storage key of a short name; a name not listed is a mistake in the caller, said loudly
  // rather than kept under a key nobody reads.
  const keyOf = (name) => {
    if (!Object.prototype.hasOwnProperty.call(KEYS, name))
      throw new Error(`fourfall.storage: no key named "${name}"`);
    return KEYS[name];
  };

  // A page may be refused storage (private windows of some browsers, storage switched off, the
  // game in a frame of another site where the browser blocks such storage): then nothing is kept,
  // nothing was kept before, and the game plays all the same.
  fourfall.storage = {
    // The text kept under the name, or null when there is none or no storage.
    get(name) {
      const key = keyOf(name);
      try {
        return localStorage.getItem(key);
      } catch (e) {
        return null;
      }
    },
    // Keeps the text under the name; false when the browser refused it.
    set(name, text) {
      const key = keyOf(name);
      try {
        localStorage.setItem(key, text);
        return true;
      } catch (e) {
        return false;
      }
    },
  };
})();

// web/hooks.js: the module's hooks, what the game and the page say to each other. The game's
// lines go to the panel, its frames and screens to fourfall (which tests and the page's scripts
// watch), its end to the page's "ended" box; it reaches the page's storage through here.
'use strict';
(() => {
  // What tests and other scripts may watch; fields set before this script ran are kept.
  const fourfall = Object.assign(window.fourfall ??= {},
                                 { frames: 0, ended: false, status: null, state: null });
  const canvas = document.getElementById('canvas');
  const loading = document.getElementById('loading');
  const panel = document.getElementById('panel');
  // The program's error lines, shown again with its end.
  const errors = [];

  function writeLine(text, isError) {
    const line = document.createElement('span');
    if (isError) line.className = 'error';
    line.textContent = text + '\n';
    panel.append(line);
    panel.scrollTop = panel.scrollHeight;
  }

  function showEnd(status, why) {
    if (fourfall.ended) return;
    fourfall.ended = true;
    fourfall.status = status;
    loading.hidden = true;
    document.getElementById('why').textContent = status === 0 ? '' : why.join('\n');
    document.getElementById('ended').hidden = false;
    window.dispatchEvent(new Event('fourfallstate'));
  }
  document.getElementById('again').addEventListener('click', () => location.reload());

  // The runtime takes the module object from this global when its script runs (web/download.js
  // adds how it gets its files).
  window.Module = {
    canvas,
    print: (text) => writeLine(text, false),
    printErr: (text) => {
      errors.push(text);
      writeLine(text, true);
      console.error(text);
    },
    // Called by the game after each frame it put on the canvas, with the pass's milliseconds.
    frameShown: (frames, milliseconds) => {
      fourfall.frames = frames;
      if (frames === 1) loading.hidden = true;
      if (fourfall.onFrame) fourfall.onFrame(frames, milliseconds);
    },
    programEnded: (status) => showEnd(status, errors),
    // Called by the game when it shows another screen: 'start', 'playing', 'paused' or
    // 'game over'.
    gameStateChanged: (state) => {
      fourfall.state = state;
      window.dispatchEvent(new Event('fourfallstate'));
    },
    // Called by the game when sound was turned off or on.
    soundChanged: (muted) => fourfall.showSound(muted),
    onAbort: (what) => showEnd(1, errors.concat(String(what))),
    // What the game keeps between visits, by the short names of web/storage.js:
    // Module.storage.get(name) and Module.storage.set(name, text).
    storage: fourfall.storage,
  };
})();

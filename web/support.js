// web/support.js: whether this browser can run the game at all, found before any of the game's
// files is downloaded; a browser that cannot is told why, and web/download.js then fetches
// nothing. Written in the language of old browsers too, since those are the ones it must reach
// (the page's other scripts would not even parse in some of them).
(function () {
  var simd = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10,
                             8, 1, 6, 0, 65, 0, 253, 15, 11]);
  var missing = [];
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.compile !== 'function') {
    missing.push('WebAssembly');
  } else {
    try {
      if (!WebAssembly.validate(simd)) missing.push('WebAssembly SIMD');
    } catch (e) {
      missing.push('WebAssembly SIMD');
    }
  }
  if (typeof Promise !== 'function' || typeof TextDecoder !== 'function') {
    missing.push('promises and text decoding');
  }
  var why = null;
  if (location.protocol === 'file:') {
    why = 'This page was opened as a file. Browsers do not let a page from a file fetch its ' +
          'WebAssembly module and data: serve the folder over http or https (any static web ' +
          'server does; see the README).';
  } else if (missing.length > 0) {
    why = 'This browser is too old for the game: it lacks ' + missing.join(', ') + '. ' +
          'It plays in Chrome, Edge or Opera 91 or later, Firefox 89 or later and ' +
          'Safari 16.4 or later.';
  }
  window.fourfallUnable = why;
  if (why) {
    document.getElementById('loading').hidden = true;
    document.getElementById('failure').textContent = why;
    document.getElementById('retry').hidden = true;
    document.getElementById('failed').hidden = false;
  }
})();

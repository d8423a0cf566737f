// web/file_types.js: the type each file of the game must come with, held to by the page's
// downloads (web/download.js) and by the offline copy's install (web/sw.js, which the build writes
// this file into), so that the offline copy never keeps a file that the page would refuse. A host
// that sends a .wasm as anything but application/wasm is misconfigured, and a page of HTML in a
// file's place (a host's "not found" page with status 200) is no file of ours.
'use strict';
(() => {
  const wanted = {
    'fourfall.wasm': { type: /^application\/wasm$/, want: 'application/wasm' },
    'fourfall.data': { type: /^(?!text\/html$)/, want: 'binary data' },
    'fourfall.data.js': { type: /javascript|ecmascript/, want: 'JavaScript' },
    'fourfall.js': { type: /javascript|ecmascript/, want: 'JavaScript' },
  };

  // Why the file of this name, come with this Content-Type header, is not the file, or null when
  // it is (or when nothing is asked of its type).
  (self.fourfall ??= {}).wrongType = (name, header) => {
    const file = wanted[name];
    if (!file) return null;
    const type = (header || '').split(';')[0].trim().toLowerCase();
    if (file.type.test(type)) return null;
    return `came as ${type || 'a file without a type'}, but must come as ${file.want}`;
  };
})();

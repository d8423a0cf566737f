// web/download.js: the game's files, downloaded by the page itself with one progress bar for all
// of them, then the game started from them. A file that cannot be had is named with its reason,
// and Retry tries again.
'use strict';
(() => {
  const fourfall = Object.assign(window.fourfall ??= {}, { failed: null });
  const loading = document.getElementById('loading');

  // The game's files, each to come with its type (web/file_types.js).
  const files = ['fourfall.wasm', 'fourfall.data', 'fourfall.data.js', 'fourfall.js']
    .map((name) => ({ name }));
  // The build of this page and of each file, where the offline copy served them: web/sw.js marks
  // the page and every file it keeps with the build they belong to.
  const pageBuild = document.documentElement.dataset.build;

  class FileFailed extends Error {
    constructor(file, reason) {
      super(`${file} ${reason}`);
      this.file = file;
      this.reason = reason;
    }
  }

  // A file of the game that could not be had: the page names it and why, and offers Retry.
  function showFailure(file, reason) {
    fourfall.failed = { file, reason };
    loading.hidden = true;
    document.getElementById('failure').textContent =
        `The game could not start: ${file} ${reason}.`;
    document.getElementById('failed').hidden = false;
    document.getElementById('retry').focus();
  }
  document.getElementById('retry').addEventListener('click', () => location.reload());

  const progressBar = document.getElementById('progress');
  const percent = document.getElementById('percent');
  function showProgress() {
    let got = 0;
    let all = 0;
    for (const file of files) {
      got += file.got || 0;
      all += file.size || 0;
    }
    // Until every file is in, at most 99: a compressed answer's length counts fewer bytes than
    // arrive.
    const share = all > 0 ? Math.min(99, Math.floor(100 * got / all)) : 0;
    progressBar.value = share;
    percent.textContent = `Loading… ${share}%`;
  }

  // The bytes of one file, with its progress shown as it arrives. (A request object rather than
  // fetch: its progress events count the bytes as they come, without reading a stream.)
  function download(file) {
    return new Promise((done, failed) => {
      const request = new XMLHttpRequest();
      request.open('GET', file.name);
      request.responseType = 'arraybuffer';
      // Asked again from the server each time (or from the offline copy): never an old file from
      // the HTTP cache beside a new one.
      request.setRequestHeader('Cache-Control', 'no-cache');
      request.onprogress = (event) => {
        file.got = event.loaded;
        if (event.lengthComputable) file.size = event.total;
        showProgress();
      };
      request.onerror = () =>
        failed(new FileFailed(file.name, 'could not be downloaded: the network failed'));
      request.onabort = request.onerror;
      request.onload = () => {
        const status = request.status;
        if (status < 200 || status > 299) {
          failed(new FileFailed(file.name,
            `could not be downloaded: the server answered ${status} ${request.statusText}`.trim()));
          return;
        }
        const wrong = fourfall.wrongType(file.name, request.getResponseHeader('content-type'));
        if (wrong) {
          failed(new FileFailed(file.name, wrong));
          return;
        }
        file.build = request.getResponseHeader('fourfall-build');
        file.got = file.size = request.response.byteLength;
        showProgress();
        done(new Uint8Array(request.response));
      };
      request.send();
    });
  }

  async function start() {
    const [wasm, data, dataScript, script] = await Promise.all(files.map(download));
    // Two builds never run together. A newer build of the offline copy may take over while this
    // page loads (another page of the site handed over to it), and the files still to come then
    // come from that build: the page starts again, and comes whole from it.
    if (pageBuild && files.some((file) => file.build !== pageBuild)) {
      location.reload();
      return;
    }
    progressBar.value = 100;
    percent.textContent = 'Loading… 100%';
    let compiled;
    try {
      compiled = await WebAssembly.compile(wasm);
    } catch (error) {
      throw new FileFailed('fourfall.wasm',
                           `could not be compiled by this browser (${error.message})`);
    }
    fourfall.keepOffline();
    // The runtime takes the module and the pictures from here instead of downloading them again.
    const Module = window.Module;
    Module.instantiateWasm = (imports, done) => {
      WebAssembly.instantiate(compiled, imports).then(
        (instance) => done(instance, compiled),
        (error) => showFailure('fourfall.wasm', `could not be started (${error.message})`));
      return {};
    };
    Module.getPreloadedPackage = () => data.buffer;
    await fourfall.lookForNewBuild();
    const decoder = new TextDecoder();
    for (const text of [dataScript, script]) {
      const element = document.createElement('script');
      element.textContent = decoder.decode(text);
      document.body.append(element);
    }
  }

  // Nothing is downloaded for a browser that cannot run the game (web/support.js told it why).
  if (!window.fourfallUnable) {
    start().catch((error) => {
      if (error instanceof FileFailed) showFailure(error.file, error.reason);
      else showFailure('the page', `failed (${error.message})`);
    });
  }
})();

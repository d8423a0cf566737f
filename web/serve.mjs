// web/serve.mjs: the site's small static file server, bound to 127.0.0.1 and serving one folder
// alone, with the types a browser needs (.wasm as application/wasm for streaming compilation).
// scripts/web.sh serves the built site with it, the browser tests their sites.
//
//   node web/serve.mjs DIR [PORT [PORT_FILE]]
//
// Serves DIR until it is stopped, on PORT (0 or none: a free one), and writes the port it took to
// PORT_FILE once it takes connections. Also usable from another script: serve(dir) resolves to
// { port, close }.
//
// One request never takes the server down: a file that cannot be read costs that request a 500,
// a download the browser gives up on closes its file, and only files inside DIR, reached without
// leaving it through a link, are ever sent.
import { realpathSync, writeFileSync } from 'node:fs';
import { open, realpath } from 'node:fs/promises';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.jpg': 'image/jpeg',
  '.svg': 'image/svg+xml',
  '.ico': 'image/x-icon',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};

// The type a file goes out with, by its name.
export function typeOf(file) {
  return types[extname(file).toLowerCase()] || 'application/octet-stream';
}

// How much of a file is read at a time.
const CHUNK = 64 * 1024;

// The file under root that a request path names, or null when it names none: a path that does
// not decode, or that leads out of root by its dots or through a link.
async function fileFor(root, urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath.split('?')[0].split('#')[0]);
  } catch {
    return null;
  }
  if (path.includes('\0')) return null;
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  const inside = (name) => name === root || name.startsWith(root + sep);
  if (!inside(file)) return null;
  try {
    return inside(await realpath(file)) ? file : null;
  } catch {
    return null;
  }
}

function answer(response, status, text, headers = {}) {
  response.writeHead(status, { 'content-type': 'text/plain; charset=utf-8', ...headers });
  response.end(`${text}\n`);
}

// Resolves once the response can take more, or false once the other side has gone.
function writable(response) {
  return new Promise((done) => {
    const drained = () => settle(true);
    const closed = () => settle(false);
    function settle(value) {
      response.off('drain', drained);
      response.off('close', closed);
      done(value);
    }
    response.on('drain', drained);
    response.on('close', closed);
  });
}

// Sends one file. Its first chunk is read before the answer's head goes out, so that a file that
// cannot be read gets a 500; a read that fails later can only cut the answer short. The file is
// closed on every path, the browser's giving up included.
async function sendFile(file, request, response, openFile, typeFor) {
  let handle;
  try {
    handle = await openFile(file, 'r');
    const info = await handle.stat();
    if (!info.isFile()) return answer(response, 404, 'not found');
    let chunk = Buffer.alloc(Math.min(CHUNK, info.size));
    let got = (await handle.read(chunk, 0, chunk.length, 0)).bytesRead;
    response.writeHead(200, {
      'content-type': typeFor(file),
      'content-length': info.size,
      // Every run asks again: a test never sees a file of an earlier build. The page's service
      // worker keeps its own copies for playing offline.
      'cache-control': 'no-store',
    });
    if (request.method === 'HEAD') return response.end();
    let position = 0;
    while (got > 0) {
      // The browser may have given up while the file was read.
      if (response.destroyed) return;
      position += got;
      if (!response.write(chunk.subarray(0, got)) && !(await writable(response))) return;
      if (position >= info.size) break;
      // A new buffer each time: the one just written may still be waiting in the socket.
      chunk = Buffer.alloc(Math.min(CHUNK, info.size - position));
      got = (await handle.read(chunk, 0, chunk.length, position)).bytesRead;
    }
    // A file that shrank while it was sent leaves the answer shorter than its length said.
    if (position < info.size) response.destroy();
    else response.end();
  } catch (error) {
    if (!response.headersSent) {
      answer(response, 500, `cannot read ${request.url}: ${error.code || error.message}`);
    } else {
      response.destroy();
    }
  } finally {
    await handle?.close().catch(() => {});
  }
}

// Serves dir on 127.0.0.1. For tests: options.open stands in for fs/promises' open (a failing
// disk), and options.types, read at each request, gives some names other types (a host that is
// set up wrong).
export function serve(dir, port = 0, options = {}) {
  const root = realpathSync(resolve(dir));
  const openFile = options.open || open;
  const typeFor = (file) => options.types?.[extname(file).toLowerCase()] || typeOf(file);
  const server = createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      answer(response, 405, 'method not allowed', { allow: 'GET, HEAD' });
      return;
    }
    fileFor(root, request.url || '/')
      .then((file) => file ? sendFile(file, request, response, openFile, typeFor)
                           : answer(response, 404, 'not found'))
      .catch((error) => {
        // Nothing above is meant to throw; should it, the request fails and the server goes on.
        console.error(`${request.url}: ${error.message}`);
        if (!response.headersSent) answer(response, 500, 'internal error');
        else response.destroy();
      });
  });
  // A client that sends nonsense or drops its connection early loses its connection only.
  server.on('clientError', (error, socket) => socket.destroy());
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => done({
      port: server.address().port,
      // Closes the connections a browser keeps open too, so that the server is gone at once.
      close: () => new Promise((r) => {
        server.close(r);
        server.closeAllConnections();
      }),
    }));
  });
}

// Run as a program (the path of this file compared as a path, not as a still encoded URL: a
// checkout whose path has a space or other characters must serve too).
function isMain() {
  if (!process.argv[1]) return false;
  try {
    return realpathSync(process.argv[1]) === realpathSync(fileURLToPath(import.meta.url));
  } catch {
    return false;
  }
}

if (isMain()) {
  const [dir, port = '0', portFile] = process.argv.slice(2);
  if (!dir || !/^\d+$/.test(port)) {
    console.error('usage: node web/serve.mjs DIR [PORT [PORT_FILE]]');
    process.exit(2);
  }
  let server;
  try {
    server = await serve(dir, Number(port));
  } catch (error) {
    console.error(`Cannot serve ${resolve(dir)} at http://127.0.0.1:${port}/: ${error.message}`);
    process.exit(1);
  }
  if (portFile) writeFileSync(portFile, `${server.port}\n`);
  console.log(`Serving ${resolve(dir)} at http://127.0.0.1:${server.port}/ (Ctrl-C stops)`);
}

// web/serve.mjs: the site's small static file server, bound to 127.0.0.1 and serving one folder
// alone, with the types a browser needs (.wasm as application/wasm for streaming compilation).
// scripts/web.sh serves the built site with it, the browser tests their sites.
//
//   node web/serve.mjs DIR [PORT [PORT_FILE]]
//
// Serves DIR until it is stopped, on PORT (0 or none: a free one), and writes the port it took to
// PORT_FILE once it takes connections. Also usable from another script: serve(dir) resolves to
// { port, close }.
import { createReadStream, statSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, resolve, sep } from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.txt': 'text/plain; charset=utf-8',
};

// The file under root that a request path names, or null when it names none (or lies outside).
function fileFor(root, urlPath) {
  let path;
  try {
    path = decodeURIComponent(urlPath.split('?')[0]);
  } catch {
    return null;
  }
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (file !== root && !file.startsWith(root + sep)) return null;
  try {
    return statSync(file).isFile() ? file : null;
  } catch {
    return null;
  }
}

export function serve(dir, port = 0) {
  const root = resolve(dir);
  const server = createServer((request, response) => {
    const file = fileFor(root, request.url || '/');
    if (!file || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(file ? 405 : 404, { 'content-type': 'text/plain' });
      response.end(file ? 'method not allowed\n' : 'not found\n');
      return;
    }
    response.writeHead(200, {
      'content-type': types[extname(file)] || 'application/octet-stream',
      'content-length': statSync(file).size,
      // Every run asks again: a test never sees a file of an earlier build.
      'cache-control': 'no-store',
    });
    if (request.method === 'HEAD') response.end();
    else createReadStream(file).pipe(response);
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () =>
      done({ port: server.address().port, close: () => new Promise((r) => server.close(r)) }));
  });
}

if (process.argv[1] && resolve(process.argv[1]) === resolve(new URL(import.meta.url).pathname)) {
  const [dir, port = '0', portFile] = process.argv.slice(2);
  if (!dir || !/^\d+$/.test(port)) {
    console.error('usage: node web/serve.mjs DIR [PORT [PORT_FILE]]');
    process.exit(2);
  }
  let server;
  try {
    server = await serve(dir, Number(port));
  } catch (error) {
    console.error(`Cannot serve at http://127.0.0.1:${port}/: ${error.message}`);
    process.exit(1);
  }
  if (portFile) writeFileSync(portFile, `${server.port}\n`);
  console.log(`Serving ${resolve(dir)} at http://127.0.0.1:${server.port}/ (Ctrl-C stops)`);
}

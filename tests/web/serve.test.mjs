// tests/web/serve.test.mjs: the site's server under what knocks a small server over: a disk that
// fails, downloads given up halfway, a folder whose path has spaces, links out of the folder and
// requests other than GET and HEAD. No browser: node's own HTTP client asks.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import {
  copyFileSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync,
  writeFileSync,
} from 'node:fs';
import { open } from 'node:fs/promises';
import { get, request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { serve } from '../../web/serve.mjs';

const serverFile = join(dirname(fileURLToPath(import.meta.url)), '../../web/serve.mjs');

let scratch;
let site;
before(() => {
  scratch = mkdtempSync(join(tmpdir(), 'fourfall-serve-'));
  site = join(scratch, 'site');
  mkdirSync(join(site, 'sub'), { recursive: true });
  writeFileSync(join(site, 'index.html'), '<!doctype html><title>t</title>\n');
  writeFileSync(join(site, 'fourfall.js'), 'var x = 1;\n');
  writeFileSync(join(site, 'fourfall.wasm'), Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  writeFileSync(join(site, 'fourfall.data'), Buffer.alloc(100));
  writeFileSync(join(site, 'icon-192.png'), Buffer.alloc(10));
  writeFileSync(join(site, 'manifest.webmanifest'), '{}\n');
  writeFileSync(join(site, 'sub', 'a file 100%.txt'), 'spaces and a percent sign\n');
  // Big enough that a download stops halfway when its client gives up.
  writeFileSync(join(site, 'big.data'), Buffer.alloc(8 * 1024 * 1024, 7));
  writeFileSync(join(scratch, 'secret.txt'), 'outside the site\n');
  // A sibling whose name starts with the site's: outside it all the same.
  mkdirSync(join(scratch, 'site-private'));
  writeFileSync(join(scratch, 'site-private', 'secret.txt'), 'outside the site\n');
  mkdirSync(join(scratch, 'elsewhere'));
  writeFileSync(join(scratch, 'elsewhere', 'secret.txt'), 'outside the site\n');
  symlinkSync(join(scratch, 'secret.txt'), join(site, 'out.txt'));
  symlinkSync(join(scratch, 'elsewhere'), join(site, 'outdir'));
  symlinkSync('index.html', join(site, 'in.html'));
});
after(() => rmSync(scratch, { recursive: true, force: true }));

// One request: { status, headers, body } (body a Buffer), or the error that cut it short.
function ask(port, path, method = 'GET') {
  return new Promise((done, failed) => {
    const req = request({ host: '127.0.0.1', port, path, method, agent: false }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () =>
        done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }));
      response.on('error', failed);
    });
    req.on('error', failed);
    req.end();
  });
}

// A server of the test site for one test, closed after it.
async function served(t, options) {
  const server = await serve(site, 0, options);
  t.after(() => server.close());
  return server.port;
}

test('each file goes out whole with its type; HEAD gives the head alone', async (t) => {
  const port = await served(t);
  const cases = [
    ['/', 'text/html; charset=utf-8', 'index.html'],
    ['/fourfall.js', 'text/javascript; charset=utf-8', 'fourfall.js'],
    ['/fourfall.wasm', 'application/wasm', 'fourfall.wasm'],
    ['/fourfall.data', 'application/octet-stream', 'fourfall.data'],
    ['/icon-192.png', 'image/png', 'icon-192.png'],
    ['/manifest.webmanifest', 'application/manifest+json', 'manifest.webmanifest'],
    ['/sub/a%20file%20100%25.txt', 'text/plain; charset=utf-8', 'sub/a file 100%.txt'],
    ['/big.data?v=2', 'application/octet-stream', 'big.data'],
    ['/in.html', 'text/html; charset=utf-8', 'index.html'],
  ];
  for (const [path, type, file] of cases) {
    const expected = readFileSync(join(site, file));
    const got = await ask(port, path);
    assert.equal(got.status, 200, path);
    assert.equal(got.headers['content-type'], type, path);
    assert.equal(Number(got.headers['content-length']), expected.length, path);
    assert.ok(got.body.equals(expected), `${path}: the body differs from ${file}`);
    const head = await ask(port, path, 'HEAD');
    assert.equal(head.status, 200, `HEAD ${path}`);
    assert.equal(Number(head.headers['content-length']), expected.length, `HEAD ${path}`);
    assert.equal(head.body.length, 0, `HEAD ${path} has a body`);
  }
});

test('paths out of the folder, missing or undecodable give 404; methods but GET and HEAD 405',
  async (t) => {
    const port = await served(t);
    const cases = [
      ['GET', '/out.txt', 404], // a link to a file outside
      ['GET', '/outdir/secret.txt', 404], // through a link to a folder outside
      ['GET', '/../secret.txt', 404],
      ['GET', '/../site-private/secret.txt', 404],
      ['GET', '/%2e%2e/site-private/secret.txt', 404],
      ['GET', '/%2e%2e/secret.txt', 404],
      ['GET', '/sub/..%2f..%2fsecret.txt', 404],
      ['GET', '/missing.js', 404],
      ['GET', '/sub', 404], // a folder is no file
      ['GET', '/%E0%A4%A', 404],
      ['GET', '/index.html%00.txt', 404],
      ['POST', '/', 405],
      ['POST', '/missing.js', 405],
      ['PUT', '/fourfall.js', 405],
      ['DELETE', '/fourfall.js', 405],
      ['OPTIONS', '/', 405],
    ];
    for (const [method, path, status] of cases) {
      const got = await ask(port, path, method);
      assert.equal(got.status, status, `${method} ${path}`);
      assert.ok(!got.body.toString().includes('outside the site'), `${method} ${path} leaked`);
      if (status === 405) assert.equal(got.headers.allow, 'GET, HEAD');
    }
  });

// An open that hands out files whose reads fail with EIO, as a dying disk's do, after the
// given number of good reads.
function failingOpen(name, goodReads) {
  return async (file, flags) => {
    const handle = await open(file, flags);
    if (!file.endsWith(name)) return handle;
    let reads = 0;
    const read = handle.read.bind(handle);
    handle.read = (...args) => {
      if (reads++ < goodReads) return read(...args);
      const error = new Error('EIO: i/o error, read');
      error.code = 'EIO';
      return Promise.reject(error);
    };
    return handle;
  };
}

test('a file that cannot be read gives 500, the next request is served', async (t) => {
  const port = await served(t, { open: failingOpen('fourfall.data', 0) });
  const failed = await ask(port, '/fourfall.data');
  assert.equal(failed.status, 500);
  assert.match(failed.body.toString(), /EIO/);
  const next = await ask(port, '/fourfall.js');
  assert.equal(next.status, 200);
  assert.equal(next.body.toString(), 'var x = 1;\n');
});

test('a read that fails halfway cuts that answer short, the next request is served', async (t) => {
  const port = await served(t, { open: failingOpen('big.data', 2) });
  const cut = await ask(port, '/big.data').then(
    (got) => got.body.length, (error) => error.code);
  assert.notEqual(cut, 8 * 1024 * 1024, 'the whole file came although its reads failed');
  const next = await ask(port, '/fourfall.wasm');
  assert.equal(next.status, 200);
  assert.equal(next.body.length, 8);
});

const openDescriptors = () => readdirSync('/proc/self/fd').length;

// Waits until check() holds, for at most seconds.
async function eventually(check, seconds) {
  const end = Date.now() + seconds * 1000;
  while (!check() && Date.now() < end) await new Promise((r) => setTimeout(r, 50));
  return check();
}

test('200 downloads given up halfway leave the open descriptors where they were', async (t) => {
  const port = await served(t);
  // One whole download first, so that whatever the server opens once is open already.
  assert.equal((await ask(port, '/big.data')).status, 200);
  await new Promise((r) => setTimeout(r, 200));
  const before = openDescriptors();
  for (let round = 0; round < 20; ++round) {
    await Promise.all(Array.from({ length: 10 }, () => new Promise((done, failed) => {
      const req = get({ host: '127.0.0.1', port, path: '/big.data', agent: false }, (response) => {
        assert.equal(response.statusCode, 200);
        // The first bytes came: the file is open on the server's side. Give up.
        response.once('data', () => {
          req.destroy();
          done();
        });
      });
      req.on('error', (error) => (error.code === 'ECONNRESET' ? done() : failed(error)));
    })));
  }
  const settled = await eventually(() => openDescriptors() <= before, 10);
  assert.ok(settled, `${openDescriptors() - before} descriptors more than before the downloads`);
  // And the server still serves.
  assert.equal((await ask(port, '/fourfall.js')).status, 200);
});

test('run from a folder whose path has spaces and other characters, it serves', async (t) => {
  const place = join(scratch, 'a checkout #1 with spaces & 100%', 'web');
  mkdirSync(place, { recursive: true });
  copyFileSync(serverFile, join(place, 'serve.mjs'));
  const portFile = join(scratch, 'spaced.port');
  const child = spawn(process.execPath, [join(place, 'serve.mjs'), site, '0', portFile],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  let exited = null;
  child.on('exit', (code) => (exited = code));
  t.after(() => child.kill());
  const started = await eventually(() => {
    try {
      return readFileSync(portFile, 'utf8').endsWith('\n');
    } catch {
      return false;
    }
  }, 15);
  assert.ok(started, `no port after 15 s (exit status ${exited}): ${output}`);
  const port = Number(readFileSync(portFile, 'utf8'));
  const got = await ask(port, '/');
  assert.equal(got.status, 200);
  assert.equal(got.body.toString(), readFileSync(join(site, 'index.html'), 'utf8'));
  assert.match(output, /^Serving .* at http:\/\/127\.0\.0\.1:\d+\//);
});

// The listening sockets of a port in one of the kernel's tables: their local addresses, in the
// table's hexadecimal form.
function listeningOn(table, port) {
  const hex = port.toString(16).toUpperCase().padStart(4, '0');
  return readFileSync(table, 'utf8').split('\n').slice(1)
    .map((line) => line.trim().split(/\s+/))
    .filter((fields) => fields.length > 3 && fields[3] === '0A' && fields[1].endsWith(`:${hex}`))
    .map((fields) => fields[1].slice(0, fields[1].lastIndexOf(':')));
}

test('it listens on the loopback address alone, as it says', async (t) => {
  const port = await served(t);
  assert.deepEqual(listeningOn('/proc/net/tcp', port), ['0100007F'], 'IPv4: 127.0.0.1 only');
  // An IPv6 socket on every address would take IPv4 connections from other machines too.
  assert.deepEqual(listeningOn('/proc/net/tcp6', port), [], 'an IPv6 socket');
});

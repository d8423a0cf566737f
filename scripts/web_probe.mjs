// scripts/web_probe.mjs: a measuring probe for the browser build, not a test: drives a headless
// Chromium over its debugging port with node's own WebSocket (no npm package), loads the site,
// and prints the time until the module runs, the animation frames a second on the start screen
// and after Return, the canvas size and two of its pixels read with getImageData, and any
// console message or uncaught exception. It saves a screenshot of the playing screen.
//   chromium --headless --no-sandbox --disable-gpu --remote-debugging-port=9333 \
//       --user-data-dir=$(mktemp -d) about:blank &
//   node --experimental-websocket scripts/web_probe.mjs 9333 http://127.0.0.1:8000/ shot.png
import { writeFileSync } from 'node:fs';

const [port, url, shotPath] = process.argv.slice(2);
const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
const ws = new WebSocket(targets.find((t) => t.type === 'page').webSocketDebuggerUrl);
let lastId = 0;
const pending = new Map();
const messages = [];
ws.onmessage = (m) => {
    const d = JSON.parse(m.data);
    if (d.id && pending.has(d.id)) {
        pending.get(d.id)(d);
        pending.delete(d.id);
    } else if (d.method === 'Runtime.consoleAPICalled' || d.method === 'Runtime.exceptionThrown') {
        messages.push(JSON.stringify(d.params).slice(0, 300));
    }
};
await new Promise((resolve) => (ws.onopen = resolve));
const send = (method, params = {}) =>
    new Promise((resolve) => {
        const id = ++lastId;
        pending.set(id, resolve);
        ws.send(JSON.stringify({ id, method, params }));
    });
const evaluate = async (expression) =>
    (await send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true })).result.result
        .value;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const key = async (name, code) => {
    await send('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: name, code: name, windowsVirtualKeyCode: code });
    await send('Input.dispatchKeyEvent', { type: 'keyUp', key: name, code: name, windowsVirtualKeyCode: code });
};
// Animation frames a second over five seconds, counted in the page.
const framesPerSecond = () =>
    evaluate(`new Promise((done) => {
        let n = 0;
        const t = performance.now();
        const f = () => { n++; if (performance.now() - t < 5000) requestAnimationFrame(f);
                          else done(n / ((performance.now() - t) / 1000)); };
        requestAnimationFrame(f); })`);

await send('Runtime.enable');
await send('Page.enable');
const start = Date.now();
await send('Page.navigate', { url });
while (!(await evaluate('typeof Module !== "undefined" && !!Module.calledRun'))) await sleep(20);
console.log(`module running ${Date.now() - start} ms after navigation`);
await sleep(1000);
console.log(`start screen: ${(await framesPerSecond()).toFixed(1)} frames/s`);
console.log('canvas [width, height, pixel (10,10), pixel (110,110)]:',
    JSON.stringify(await evaluate(`(() => {
        const c = document.getElementById('canvas');
        const copy = document.createElement('canvas');
        copy.width = c.width; copy.height = c.height;
        const g = copy.getContext('2d');
        g.drawImage(c, 0, 0);
        return [c.width, c.height, Array.from(g.getImageData(10, 10, 1, 1).data),
                Array.from(g.getImageData(110, 110, 1, 1).data)]; })()`)));
await key('Enter', 13);
await sleep(1000);
console.log(`playing: ${(await framesPerSecond()).toFixed(1)} frames/s`);
if (shotPath) {
    const shot = await send('Page.captureScreenshot', { format: 'png' });
    writeFileSync(shotPath, Buffer.from(shot.result.data, 'base64'));
}
console.log('console messages and exceptions:', messages);
ws.close();

// tests/web/sound.test.mjs: sound in the browser, heard where it leaves the page: an init script
// reads every buffer the game's audio node hands to the speakers. The first key starts the audio,
// the start and a landing are heard, M silences the game, the choice outlives a reload, and the
// page's sound button brings the sound back.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import {
  browserForFile, fieldRects, litCells, need, nextFrames, openPage, readCanvas, text, type,
  waitFrames,
} from './lib.mjs';

const browser = browserForFile();

// A landing peaks near full scale over eight voices (about 0.1); the moves stay far below. A muted
// game sends exact zeros.
const LOUD = 0.07;
const SILENT = 1e-4;

// Runs in the page before its scripts. The game's audio is a ScriptProcessorNode whose handler
// fills each buffer the speakers get next: a wrapper around that handler reads each buffer after
// it, and notes its peak, when it was filled and when it will be heard, by the page's clock.
// Connections to the speakers are counted, and the node that feeds them is kept.
function tapTheSpeakers() {
  const heard = { log: [], keys: [], connections: 0 };
  window.fourfallHeard = heard;
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) {
      heard.connections += 1;
      heard.node = this;
      heard.context = target.context;
    }
    return connect.call(this, target, ...rest);
  };
  const handler = Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  Object.defineProperty(ScriptProcessorNode.prototype, 'onaudioprocess', {
    configurable: true,
    get() {
      return handler.get.call(this);
    },
    set(fill) {
      const node = this;
      handler.set.call(this, (e) => {
        fill(e);
        if (node !== heard.node) return;
        const buffer = e.outputBuffer;
        let peak = 0;
        for (let c = 0; c < buffer.numberOfChannels; ++c)
          for (const s of buffer.getChannelData(c)) peak = Math.max(peak, Math.abs(s));
        const context = node.context;
        heard.log.push({
          filled: performance.now(),
          at: performance.now() + (e.playbackTime - context.currentTime) * 1000,
          peak,
          ms: (buffer.length / buffer.sampleRate) * 1000,
        });
      });
    },
  });
  // When each key reached the page, by the page's own clock.
  window.addEventListener('keydown', (e) => heard.keys.push({ key: e.key, at: performance.now() }),
    true);
}

async function openSoundPage() {
  const opened = await openPage(browser(), { scripts: [tapTheSpeakers] });
  await opened.page.goto(need('FOURFALL_SITE_URL'));
  await waitFrames(opened.page, 2);
  return opened;
}

// The page's clock now, and the peaks it read since a time of that clock.
const now = (page) => page.evaluate(() => performance.now());
const peaksSince = (page, since) =>
  page.evaluate((t) => window.fourfallHeard.log.filter((e) => e.at >= t), since);

// Waits until the game's audio context runs and its node has filled a few buffers.
async function waitForRunningAudio(page) {
  await page.waitForFunction(() => window.fourfallHeard.context?.state === 'running' &&
    window.fourfallHeard.log.length >= 5, null, { timeout: 20000 });
}

// The buffers of the next ms milliseconds of sound that play from a time of the page's clock on.
// They are counted by the sound they hold, not by the clock: a busy machine may hold the page up,
// and then the node fills its buffers late, but it fills every one.
async function nextSound(page, since, ms) {
  await page.waitForFunction(([t, length]) => {
    const log = window.fourfallHeard.log;
    let filled = 0;
    for (const e of log) if (e.at >= t) filled += e.ms;
    return filled >= length;
  }, [since, ms], { timeout: 30000 });
  const buffers = [];
  let filled = 0;
  for (const e of await peaksSince(page, since)) {
    if (filled >= ms) break;
    buffers.push(e);
    filled += e.ms;
  }
  return buffers;
}

// The loudest peak of the next ms milliseconds of sound from a time on.
async function loudest(page, since, ms) {
  return Math.max(...(await nextSound(page, since, ms)).map((e) => e.peak));
}

// Waits until 150 ms of sound filled from now on are nearly silent. Sounds started in passes
// between two fills of the node begin on the same sample, so moves in quick succession can add up
// to a landing's loudness; and buffers filled before the game handled a key do not show its sound.
async function quiet(page) {
  await nextFrames(page, 2);
  const from = await now(page);
  await page.waitForFunction((t) => {
    let silent = 0;
    for (const e of window.fourfallHeard.log)
      if (e.filled >= t) silent = e.peak < 0.01 ? silent + e.ms : 0;
    return silent >= 150;
  }, from, { timeout: 20000 });
}

// The lit cells of all four fields.
const litInFields = (image) => fieldRects.reduce((sum, _, i) => sum + litCells(image, i).length, 0);

// Steps the bottom field's piece down until the picture shows that it landed: a second piece, the
// next field's, shows beside it. Most of the way in one go, then a key at a time. The landing must
// be heard: a loud sound in what plays from the key before the landing on (gravity may land the
// piece between two keys). Gives the milliseconds from the landing key's arrival in the page to
// the start of the first buffer with the loud sound (negative when the sound began inside the
// buffer that was playing as the key came, or when gravity landed the piece just before it).
async function landHeard(page) {
  // A busy machine may let gravity land the piece while these keys go in.
  let since = await now(page);
  await type(page, Array(12).fill('ArrowDown'));
  await quiet(page);
  for (let presses = 0; presses < 20; ++presses) {
    const before = await now(page);
    await page.keyboard.press('ArrowDown');
    await nextFrames(page, 2);
    if (litInFields(await readCanvas(page)) > 4) {
      const key = (await page.evaluate(() => window.fourfallHeard.keys)).find((k) => k.at >= before);
      assert.ok(key, 'the key did not reach the page');
      // A busy machine hands the landing's sound to the speakers late: the key, the pass that
      // handles it and the node's next fill may each be held up (at a load of 11, the 250 ms of
      // sound after the key held no landing). A second of sound after the key is looked at.
      const heard = await nextSound(page, since, before - since + 1000);
      const loud = heard.find((e) => e.peak > LOUD);
      assert.ok(loud, 'the landing was not heard: the loudest peak was ' +
        Math.max(...heard.map((e) => e.peak)).toFixed(3));
      return loud.at - key.at;
    }
    since = before;
  }
  assert.fail('the piece did not land after 32 presses of Down');
}

test('the first key starts the audio, and the start and a landing are heard', async (t) => {
  const { page, problems, warnings } = await openSoundPage();
  // The page may not start sound by itself: no audio context before the player's first key.
  await page.waitForTimeout(300);
  assert.equal(await page.evaluate(() => window.fourfallHeard.connections), 0,
    'the audio was connected before any key');

  const enter = await now(page);
  await page.keyboard.press('Enter');
  await waitForRunningAudio(page);
  assert.ok(await loudest(page, enter, 1500) > LOUD, 'no start sound after Return');
  // Quiet again before the landing, so that the start sound is not taken for it.
  await quiet(page);
  const latency = await landHeard(page);
  t.diagnostic(`landing heard ${latency.toFixed(0)} ms after its key reached the page`);
  assert.equal(await page.evaluate(() => window.fourfallHeard.connections), 1,
    'connections to the speakers');
  // No complaint that audio started without a gesture, and no warning said twice (SDL's audio
  // node draws one deprecation warning when it is made).
  assert.deepEqual(warnings.filter((w) => /AudioContext/.test(w)), []);
  assert.equal(new Set(warnings).size, warnings.length, `warnings repeated: ${warnings}`);
  assert.deepEqual(problems, []);
});

test('M silences the game, a reload keeps the choice, and the sound button undoes it', async () => {
  const { page, problems } = await openSoundPage();
  const button = { innerText: () => text(page, '#sound'), click: () => page.click('#sound') };
  assert.equal(await button.innerText(), 'Sound: on');
  await page.keyboard.press('Enter');
  await waitForRunningAudio(page);
  await page.keyboard.press('m');
  await nextFrames(page, 2);
  assert.equal(await button.innerText(), 'Sound: off');
  assert.equal(await page.evaluate(() => localStorage.getItem('fourfall.muted')), '1');
  // Moves, refusals and landings: the loudest of them is nothing.
  let since = await now(page);
  for (let i = 0; i < 30; ++i)
    await page.keyboard.press(['ArrowDown', 'ArrowLeft', 'ArrowUp'][i % 3]);
  assert.ok(await loudest(page, since, await now(page) - since + 300) < SILENT, 'sound after M');

  // A new visit starts muted: its button says so, and its start is silent.
  await page.reload();
  await waitFrames(page, 2);
  assert.equal(await button.innerText(), 'Sound: off');
  since = await now(page);
  await page.keyboard.press('Enter');
  await waitForRunningAudio(page);
  assert.ok(await loudest(page, since, 1500) < SILENT, 'sound in a muted visit');
  // The page's button brings sound back (it presses M for the player) and leaves the keys with
  // the game: the next moves are heard.
  await button.click();
  await nextFrames(page, 2);
  assert.equal(await button.innerText(), 'Sound: on');
  assert.equal(await page.evaluate(() => localStorage.getItem('fourfall.muted')), '0');
  since = await now(page);
  for (let i = 0; i < 6; ++i) await page.keyboard.press('ArrowDown');
  assert.ok(await loudest(page, since, await now(page) - since + 300) > SILENT,
    'no move heard after the sound button');
  assert.deepEqual(problems, []);
});

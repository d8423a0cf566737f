// tests/web/soak.test.mjs: random keys in headless Chromium for a bounded time. The page's memory
// (the script heap and the module's memory) stays flat after the first minute, the frames keep
// to 58 a second or more, and nothing is logged as an error. FOURFALL_WEB_SOAK_SECONDS sets the
// length (120 by default; 600 for the long run by hand).
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { browserForFile, need, openGame } from './lib.mjs';

const browser = browserForFile();
const seconds = Number(process.env.FOURFALL_WEB_SOAK_SECONDS || 120);
// Every key the game knows, and a few it does not; no Escape, which ends the program.
const keys = ['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown', 'Enter', 'Space', 'l', 'a', 'x',
              'Shift'];

// A small seeded generator, so that a failing run can be played again.
function generator(seed) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

test(`${seconds} s of random keys: memory flat after the first minute, 58 frames a second`,
  { timeout: (seconds + 120) * 1000 }, async () => {
    const { page, problems } = await openGame(browser(), need('FOURFALL_SITE_URL'));
    await page.locator('#canvas').click();
    const random = generator(Number(process.env.FOURFALL_WEB_SOAK_SEED || 1));
    const sample = () => page.evaluate(() => ({
      frames: window.fourfall.frames,
      now: performance.now(),
      script: performance.memory.usedJSHeapSize,
      module: Module.HEAP8.buffer.byteLength,
      ended: window.fourfall.ended,
    }));
    const start = Date.now();
    const samples = [];
    let pressed = 0;
    let last = await sample();
    const rates = [];
    while (Date.now() - start < seconds * 1000) {
      // About 10 keys a second, in bursts.
      for (let k = 0; k < 5; ++k) {
        await page.keyboard.press(keys[Math.floor(random() * keys.length)]);
        ++pressed;
      }
      await page.waitForTimeout(400);
      const now = await sample();
      assert.equal(now.ended, false, 'the program ended');
      if (now.now - last.now >= 10000) {
        rates.push((now.frames - last.frames) / ((now.now - last.now) / 1000));
        last = now;
      }
      samples.push({ at: (Date.now() - start) / 1000, ...now });
    }
    const settled = samples.filter((s) => s.at >= 60);
    assert.ok(settled.length > 0, 'the soak ended before its first minute');
    const first = settled[0];
    const scriptMax = Math.max(...settled.map((s) => s.script));
    const moduleMax = Math.max(...settled.map((s) => s.module));
    const minRate = Math.min(...rates);
    const total = samples.at(-1);
    const rate = total.frames / (total.now - samples[0].now) * 1000;
    console.log(`soak: ${seconds} s, ${pressed} keys, ${total.frames} frames, ` +
                `${rate.toFixed(1)} frames/s overall, slowest 10 s: ${minRate.toFixed(1)} frames/s; ` +
                `script heap at 60 s ${(first.script / 1e6).toFixed(2)} MB, then at most ` +
                `${(scriptMax / 1e6).toFixed(2)} MB; module memory at 60 s ` +
                `${(first.module / 1e6).toFixed(1)} MB, then at most ${(moduleMax / 1e6).toFixed(1)} MB`);
    assert.equal(moduleMax, first.module, 'the module\'s memory grew after the first minute');
    // The script heap moves with garbage collection; it must not climb.
    assert.ok(scriptMax <= first.script * 1.25 + 2e6,
              `the script heap grew from ${first.script} to ${scriptMax} bytes`);
    assert.deepEqual(problems, []);
    assert.ok(minRate >= 58, `only ${minRate.toFixed(1)} frames a second in some 10 s`);
  });

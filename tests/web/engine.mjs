// tests/web/engine.mjs: the browser engine the tests drive, chosen by FOURFALL_ENGINE (chromium,
// the default; firefox; webkit), one file each in engines/. A test written once runs in each:
// it opens pages through lib.mjs and uses only these calls of the page, which every engine's page
// has, with Playwright's meaning:
//
//   goto(url), reload(), url(), evaluate(fn, arg) or evaluate(expression),
//   waitForFunction(fn, arg, { timeout }), waitForTimeout(ms), keyboard.press(key),
//   click(selector) (a mouse click on the element's centre), setViewportSize({ width, height })
//
// and, through this file, pressArrows(page, keys) (many keys sent at once) and touch(page, kind,
// points) (fingers on a touch screen). waitForFunction's fn is not async (Playwright's takes its
// promise for a true answer at once): a check that is async waits through lib.mjs's waitInPage,
// the same in every engine. What an engine cannot emulate is in its lacks; a test that
// needs it skips with that reason (lacking). Tests that need the DevTools protocol or other
// Playwright calls run in Chromium alone (chromiumOnly).
import { started } from './engines/actions.mjs';
import * as chromium from './engines/chromium.mjs';
import * as firefox from './engines/firefox.mjs';
import * as webkit from './engines/webkit.mjs';

const engines = { chromium, firefox, webkit };
const chosen = process.env.FOURFALL_ENGINE || 'chromium';
if (!engines[chosen])
  throw new Error(`FOURFALL_ENGINE=${chosen}: the engines are ${Object.keys(engines).join(', ')}`);
export const engine = engines[chosen];

// A test's skip option: false where the engine can do all it names, else the reason it cannot.
export function lacking(...needs) {
  const missing = needs.filter((need) => engine.lacks[need]).map((need) => engine.lacks[need]);
  return missing.length === 0 ? false : `${engine.name} has ${missing.join('; ')}`;
}

// A test's skip option for a test that only Chromium can run, with the reason why.
export function chromiumOnly(why) {
  return engine.name === 'chromium' ? false : `Chromium only: ${why}`;
}

// The engine's browser. A browser that fails to start is the engine's trouble, not the game's: it
// is tried again, and said so.
export function launch() {
  return started(engine.name, () => engine.launch());
}

// Run as a program: prints the engine's name and version and what it cannot emulate, once.
if (process.argv[1] === new URL(import.meta.url).pathname) {
  const browser = await launch();
  console.log(`engine: ${await engine.version(browser)}`);
  for (const why of Object.values(engine.lacks))
    console.log(`${engine.name} has ${why}: the tests that need it are skipped`);
  await browser.close();
}

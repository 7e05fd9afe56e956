// Start-up: the controls wait for the engine, and a browser that cannot run it is told so
// in one sentence with no control pretending to work.
import assert from "node:assert/strict";
import { after, before } from "node:test";

import { launchBrowser, openPage, test } from "./support.mjs";

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

// The page with WebAssembly changed before any script of the page runs.
const openWith = (initScript) => openPage(browser, { initScript, ready: false });

const controlsEnabled = (page) => page.$$eval("input, button",
  (elements) => elements.filter((e) => !e.disabled).map((e) => e.id));

test("the controls are disabled until the engine is ready", async () => {
  // The engine's compilation never ends.
  const { page } = await openWith(() => {
    const never = () => new Promise(() => {});
    WebAssembly.instantiate = never;
    WebAssembly.instantiateStreaming = never;
    WebAssembly.compile = never;
  });
  await page.waitForLoadState("load");
  assert.equal(await page.getAttribute("body", "data-ready"), "false");
  assert.deepEqual(await controlsEnabled(page), []);
  assert.match(await page.textContent("#startup"), /^Starting… \(Запуск…\)$/);
});

for (const [what, script] of [
  ["the engine's compilation fails", () => {
    const fail = () => Promise.reject(new WebAssembly.CompileError("WebAssembly.instantiate(): invalid value type 0x1f"));
    WebAssembly.instantiate = fail;
    WebAssembly.instantiateStreaming = fail;
    WebAssembly.compile = fail;
  }],
  ["the browser has no WebAssembly", () => { delete globalThis.WebAssembly; }],
]) {
  test(`one plain sentence when ${what}`, async () => {
    const { page, requests } = await openWith(script);
    await page.waitForSelector("body[data-ready=failed]", { timeout: 20000 });
    assert.equal(await page.textContent("#startup"),
      "This page needs a browser from 2022 or later: Chrome or Edge 97, Firefox 100, Safari 16 or newer. " +
      "(Этой странице нужен браузер 2022 года или новее: Chrome или Edge 97, Firefox 100, Safari 16 или новее.)");
    assert.equal(await page.getAttribute("#startup span", "lang"), "ru");
    assert.deepEqual(await controlsEnabled(page), []);
    assert.equal(await page.textContent("#error"), "");
    assert.deepEqual(requests.filter((url) => !/^(file|data|blob):/.test(url)), []);
  });
}

// A system set to no language (LANG=C.UTF-8), which a browser may pass on as the language
// "C", one that Intl does not know.
test("a browser language that Intl does not know: the page starts, in English", async () => {
  const { page, problems } = await openPage(browser, { locale: "C", ready: false });
  await page.waitForSelector("body:not([data-ready=false])", { timeout: 20000 });
  const language = await page.evaluate(() => navigator.language);
  assert.equal(await page.getAttribute("body", "data-ready"), "true",
    `navigator.language "${language}": ${await page.textContent("#startup")}`);
  assert.equal(await page.inputValue("#sessions"), "1.5");
  assert.deepEqual(problems, []);
});

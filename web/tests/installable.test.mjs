// A hosted copy of the page: installable as an app, open offline after the first visit,
// renewed when a new build is put on the host, and opening saves handed over by the file
// manager. A copy of the build is served from 127.0.0.1 by a small server of the test's own.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, readdirSync, readFileSync, statSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe } from "node:test";

import {
  filePageUrl, lacks, launchBrowser, loadSave, openPage, realSavesDir, scratchDir, serveFolder,
  settled, shownFields, test, webDir,
} from "./support.mjs";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");
const webRoot = join(dirname(fileURLToPath(import.meta.url)), "..");

const save = join(realSavesDir, "cotm162.SAV");
const otherSave = join(realSavesDir, "unc-test.sav");
// The build's files in a folder of the test's own, so that a test can put a new build there.
function copyOfBuild() {
  const dir = scratchDir();
  for (const name of readdirSync(webDir)) {
    if (name !== "vexmoor-engine.js" && statSync(join(webDir, name)).isFile()) {
      copyFileSync(join(webDir, name), join(dir, name));
    }
  }
  return dir;
}

// The installability check needs a browser profile that is not off the record, so these
// tests run in a persistent context of their own.
async function openInstalledContext() {
  return chromium.launchPersistentContext(scratchDir(), {
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    locale: "en-US",
    timezoneId: process.env.TZ || undefined,
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync"],
  });
}

async function openHosted(context, url) {
  const page = context.pages()[0] || await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(error.message));
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  await page.goto(url);
  await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
  return { page, problems };
}

// Waits until a service worker serves the page.
async function controlled(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => Boolean(navigator.serviceWorker.controller), null, { timeout: 20000 });
}

// What the upper card shows, the date and the details list included.
async function upperCard(page) {
  return {
    ...(await shownFields(page)),
    ...(await page.evaluate(() => ({
      name: document.getElementById("fileName").textContent,
      date: document.getElementById("fileDate").textContent,
      details: Array.from(document.querySelectorAll("#details dd"), (dd) => dd.textContent),
    }))),
  };
}

describe("a hosted copy", { timeout: 180000, skip: lacks("devtools") }, () => {
  let host;
  let context;
  let dir;
  before(async () => {
    dir = copyOfBuild();
    host = await serveFolder(dir);
    context = await openInstalledContext();
  });
  after(async () => {
    await context?.close();
    await host?.stop();
  });

  test("can be installed: a manifest with the icons and the save type, no installability error", async () => {
    const { page, problems } = await openHosted(context, `${host.url}index.html`);
    await controlled(page);
    const cdp = await context.newCDPSession(page);
    const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);
    const { errors, data } = await cdp.send("Page.getAppManifest");
    assert.deepEqual(errors, []);
    const manifest = JSON.parse(data);
    assert.deepEqual(manifest.file_handlers[0].accept, { "application/x-civ3-save": [".sav", ".SAV"] });
    for (const icon of manifest.icons) {
      const response = await page.request.get(new URL(icon.src, host.url).href);
      assert.equal(response.status(), 200, icon.src);
    }
    assert.deepEqual(problems, []);
  });

  test("opens and loads a save with the network cut", async () => {
    const { page } = await openHosted(context, host.url);
    await controlled(page);
    await loadSave(page, save);
    const online = await upperCard(page);
    await host.stop();
    await context.setOffline(true);
    try {
      for (const url of [host.url, `${host.url}index.html#days=30`]) {
        await page.goto(url);
        await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
        await loadSave(page, save);
        assert.deepEqual(await upperCard(page), online, url);
      }
    } finally {
      await context.setOffline(false);
      host = await serveFolder(dir);
    }
  });
});

describe("a new build on the host", { timeout: 180000, skip: lacks("devtools") }, () => {
  test("takes over at the next visit once it is whole, and the page on show offers to reload", async () => {
    const dir = copyOfBuild();
    let host = await serveFolder(dir);
    const context = await openInstalledContext();
    try {
      const { page } = await openHosted(context, `${host.url}index.html`);
      await controlled(page);
      // The next build: another title, and a worker that lists the new digests. The host
      // keeps its address, so the browser sees the same site.
      const html = readFileSync(join(dir, "index.html"), "utf8");
      writeFileSync(join(dir, "index.html"), html.replace("<title>", "<title>Next build: "));
      const run = spawnSync(process.execPath, [join(webRoot, "tools/installable.mjs"),
        join(webRoot, "page"), dir], { encoding: "utf8" });
      assert.equal(run.status, 0, run.stderr);
      // Half uploaded (the new worker, the old page): the new worker is not taken.
      writeFileSync(join(dir, "index.html"), html);
      const taken = await page.evaluate(async () => {
        const registration = await navigator.serviceWorker.getRegistration();
        const found = new Promise((resolve) => registration.addEventListener("updatefound", () => {
          const worker = registration.installing;
          worker.addEventListener("statechange", () => {
            if (worker.state === "redundant" || worker.state === "activated") resolve(worker.state);
          });
        }));
        await registration.update();
        return found;
      });
      assert.equal(taken, "redundant");
      assert.equal(await page.$("#updateNotice"), null);
      writeFileSync(join(dir, "index.html"), html.replace("<title>", "<title>Next build: "));
      await page.reload();
      await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
      assert.doesNotMatch(await page.title(), /Next build/, "the visit itself is served from the cache");
      await page.waitForSelector("#updateNotice", { timeout: 30000 });
      await Promise.all([page.waitForNavigation(), page.click("#updateNotice button")]);
      await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
      assert.match(await page.title(), /^Next build: /);
      // And offline it is the new build that opens.
      await host.stop();
      host = null;
      await context.setOffline(true);
      await page.reload();
      await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
      assert.match(await page.title(), /^Next build: /);
    } finally {
      await context.close();
      await host?.stop();
    }
  });
});

describe("saves handed over by the file manager", { timeout: 180000, skip: lacks("devtools") }, () => {
  let host;
  let context;
  before(async () => {
    host = await serveFolder(copyOfBuild());
    context = await openInstalledContext();
    // The launch queue hands the consumer the files of an "Open with"; the test keeps the
    // consumer the page sets, to call it as the browser would.
    await context.addInitScript(() => {
      const setConsumer = LaunchQueue.prototype.setConsumer;
      LaunchQueue.prototype.setConsumer = function keep(consumer) {
        window.launchConsumer = consumer;
        return setConsumer.call(this, consumer);
      };
    });
  });
  after(async () => {
    await context?.close();
    await host?.stop();
  });

  // Hands files to the page's launch consumer as handles, each a File with the bytes and
  // time of a save on disk.
  async function launchWith(page, files) {
    const saves = files.map((file) => ({ name: basename(file),
      bytes: Array.from(readFileSync(file)), lastModified: statSync(file).mtimeMs }));
    await page.evaluate(async (list) => {
      const files = list.map(({ name, bytes, lastModified }) => ({ kind: "file", name,
        getFile: async () => new File([new Uint8Array(bytes)], name, { lastModified }) }));
      await window.launchConsumer({ files, targetURL: location.href });
    }, saves);
    await settled(page);
  }

  test("one save is loaded as Load File loads it", async () => {
    const { page, problems } = await openHosted(context, `${host.url}index.html`);
    await page.waitForFunction(() => typeof window.launchConsumer === "function");
    await loadSave(page, save);
    const loaded = await upperCard(page);
    await page.reload();
    await page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
    await launchWith(page, [save]);
    assert.deepEqual(await upperCard(page), loaded);
    assert.deepEqual(problems, []);
  });

  test("several saves fill the referee's table", async () => {
    const { page } = await openHosted(context, `${host.url}index.html`);
    await page.waitForFunction(() => typeof window.launchConsumer === "function");
    await launchWith(page, [save, otherSave]);
    await page.waitForFunction(() => !document.getElementById("downloadCsv").disabled);
    const names = await page.$$eval("#table tbody tr", (rows) => rows.map((r) => r.cells[0].textContent));
    assert.deepEqual(names, [basename(save), basename(otherSave)]);
  });
});

describe("the page opened from disk", () => {
  let browser;
  before(async () => { browser = await launchBrowser(); });
  after(async () => { await browser.close(); });

  test("names no manifest, registers no worker and asks for nothing", async () => {
    const { page, requests, problems } = await openPage(browser, { url: filePageUrl });
    await loadSave(page, save);
    assert.equal(await page.$("link[rel=manifest]"), null);
    assert.equal(await page.evaluate(() => navigator.serviceWorker?.controller ?? null), null);
    assert.deepEqual(requests.filter((url) => !/^(file|data|blob):/.test(url)), []);
    assert.deepEqual(problems, []);
  });
});

// Accessibility: axe-core finds nothing in any state of the page, in the light and the dark
// colour scheme; the verdict is announced once when it changes; the batch's progress is
// named and its end announced; the table's headers sort as buttons.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { basename, join } from "node:path";
import { after, before } from "node:test";

import {
  axeViolations, lacks, launchBrowser, openPage, realSavesDir, scratchDir, settled, syntheticSave,
  test, writeSave,
} from "./support.mjs";

const realSaves = readdirSync(realSavesDir).filter((n) => /\.(sav|SAV)$/.test(n))
  .map((n) => join(realSavesDir, n));
const scratch = scratchDir();
const cut = writeSave(scratch, "cut.SAV",
  readFileSync(realSaves.find((f) => basename(f) === "cotm162.SAV")).subarray(0, 100_000));

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

for (const colorScheme of ["light", "dark"]) {
  test(`axe finds no violation in any state (${colorScheme})`, async () => {
    const { page, context } = await openPage(browser, { locale: "ru-RU", colorScheme });
    const check = async (state) => assert.deepEqual(await axeViolations(page), [], state);
    await check("empty");
    await page.setInputFiles("#file", realSaves[0]);
    await settled(page);
    await check("one save");
    await page.setInputFiles("#file", cut);
    await settled(page);
    await page.click("#details summary");
    await check("cut save with details open");
    await page.fill("#days", "abc");
    await check("parameter error");
    await page.fill("#days", "30");
    // A batch held in progress: its workers answer nothing until the check is done.
    const files = Array.from({ length: 30 }, (_, i) => ({ name: `save-${i}.sav`,
      mimeType: "application/octet-stream", buffer: syntheticSave({ turn: i + 1 }) }));
    await page.evaluate(() => {
      window.heldMessages = [];
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function hold(message, ...rest) {
        if (message.kind === "read" && message.file.name !== "save-0.sav") {
          window.heldMessages.push(() => post.call(this, message, ...rest));
        } else {
          post.call(this, message, ...rest);
        }
      };
      window.release = () => {
        Worker.prototype.postMessage = post;
        for (const send of window.heldMessages.splice(0)) send();
      };
    });
    await page.setInputFiles("#batch", files);
    await page.waitForFunction(() => document.querySelectorAll("#table tbody tr").length === 1);
    assert.equal(await page.isDisabled("#cancelBatch"), false);
    await check("batch in progress");
    await page.evaluate(() => window.release());
    await settled(page);
    await page.waitForFunction(() => !document.getElementById("downloadCsv").disabled);
    await check("batch done");
    await context.close();
  });
}

test("the verdict is announced once when it changes, and the batch's end", async () => {
  const { page } = await openPage(browser);
  const save = realSaves.find((f) => basename(f) === "cotm162.SAV");
  await page.setInputFiles("#file", save);
  await settled(page);
  assert.equal(await page.textContent("#announce"), "red (красный): Over the allowance (Сверх нормы)");
  // Every change of the live region while "1000" is typed: the verdict changes once.
  await page.evaluate(() => {
    window.announcements = [];
    new MutationObserver(() => window.announcements.push(document.getElementById("announce").textContent))
      .observe(document.getElementById("announce"), { childList: true, characterData: true, subtree: true });
  });
  await page.fill("#days", "");
  await page.type("#days", "1000");
  await page.evaluate(() => new Promise(requestAnimationFrame));
  const announcements = await page.evaluate(() => window.announcements);
  assert.deepEqual(announcements.filter((t) => t !== ""), ["yellow (жёлтый): Close to the allowance (Близко к норме)"]);
  // Only the announcement and the alerts (the profile's among them) are live regions.
  const live = await page.$$eval("[aria-live], output, [role=status], [role=alert]", (elements) =>
    elements.filter((e) => (e.getAttribute("aria-live") || "polite") !== "off").map((e) => e.id));
  assert.deepEqual(live.sort(), ["announce", "error", "loadError", "profileError", "startup"].sort());

  await page.setInputFiles("#batch", realSaves);
  await settled(page);
  await page.waitForFunction(() => document.getElementById("announce").textContent.includes("read"));
  assert.equal(await page.textContent("#announce"), `${realSaves.length} saves read (прочитано: ${realSaves.length})`);
  assert.equal(await page.getAttribute("#progress", "aria-labelledby"), "progressText");
  const header = page.locator("#table th[data-column=reloads]");
  assert.equal(await header.locator("button").count(), 1);
  await header.locator("button").click();
  assert.equal(await header.getAttribute("aria-sort"), "ascending");
  // The arrow is no part of the header's name.
  assert.equal(await header.locator("button .arrow").getAttribute("aria-hidden"), "true");
});

async function rejectedParameters() {
  const { page } = await openPage(browser);
  await page.setInputFiles("#file", realSaves[0]);
  await settled(page);
  await page.fill("#days", "abc");
  return page;
}

test("the dimmed verdict of rejected parameters stays readable", async () => {
  const page = await rejectedParameters();
  assert.equal(await page.evaluate(() => getComputedStyle(document.getElementById("light")).opacity), "1");
});

test("print holds the details", { skip: lacks("printMedia") }, async () => {
  const page = await rejectedParameters();
  await page.emulateMedia({ media: "print" });
  await page.evaluate(() => window.dispatchEvent(new Event("beforeprint")));
  assert.equal(await page.getAttribute("#details", "open"), "");
  assert.equal(await page.isVisible("#referees"), false);
  assert.equal(await page.isVisible("#detail-fingerprint"), true);
  const pdf = await page.pdf({ format: "A4" });
  const pages = (pdf.toString("latin1").match(/\/Type\s*\/Page[^s]/g) || []).length;
  assert.equal(pages, 1, "one printed page");
});

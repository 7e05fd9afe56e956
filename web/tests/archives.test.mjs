// Zip archives of saves on the page, in each engine: chosen with Load File and dropped, an
// archive reads as the folder it stands for, the CSV is `vexmoor report --csv`'s and, as one
// game, `--series`'s; the core's Inflate expands the deflated entries in the engine's
// workers, and the faults are the command's.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateRawSync } from "node:zlib";
import { after, before } from "node:test";

import { downloadedCsv, launchBrowser, openPage, realSavesDir, scratchDir, settled, test, vexmoor } from "./support.mjs";
import { zipArchive } from "./zip-builder.mjs";

const scratch = scratchDir();
const cotm = readFileSync(join(realSavesDir, "cotm162.SAV"));
const unc = readFileSync(join(realSavesDir, "unc-test.sav"));
writeFileSync(join(scratch, "submission.zip"), zipArchive([
  { name: "cotm162.SAV", data: cotm },
  { name: "player1/unc-test.sav", data: unc, deflated: false },
  { name: "player1/later.SAV", data: cotm },
  { name: "player1/checksum.sav", data: unc, crc: 0x1234 },
  { name: "bomb.sav", data: Buffer.alloc(1 << 20), size: 200_000_000 },
  { name: "lying.sav", data: unc, size: 1000 },
  { name: "damaged.sav", data: unc, stored: Buffer.from([0xff, 0xff, 0xff]) },
  // Bytes after the stream's end, which the browser's decoder must not take for the stream.
  { name: "trailing.sav", data: unc, stored: Buffer.concat([deflateRawSync(unc), Buffer.from("junk")]) },
  { name: "../../escape.sav", data: unc },
]));
writeFileSync(join(scratch, "second.zip"), zipArchive([{ name: "game/1.sav", data: unc }]));

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

test("a zip archive chosen or dropped reads as a folder: the command's CSV, and its series as one game", async () => {
  const { page } = await openPage(browser);
  await page.setInputFiles("#file", join(scratch, "submission.zip"));
  await settled(page);
  await page.evaluate((base64) => {
    const transfer = new DataTransfer();
    transfer.items.add(new File([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], "second.zip"));
    document.getElementById("single").dispatchEvent(new DragEvent("drop", { bubbles: true, dataTransfer: transfer }));
  }, readFileSync(join(scratch, "second.zip")).toString("base64"));
  await page.waitForFunction(() => document.querySelectorAll("#table tbody tr").length === 10);
  assert.equal(await page.textContent("#turn"), "", "an archive goes to the table, not the upper card");
  // The entries' times are their own, not the archive's (the dropped File's is the drop's).
  const report = (args) => vexmoor(["report", "--csv", ...args, "submission.zip", "second.zip"], scratch).stdout;
  assert.equal(await downloadedCsv(page), report([]));
  await page.check("#oneGame");
  await settled(page);
  assert.equal(await downloadedCsv(page), report(["--series"]));
});

test("an archive's row opens its save, and Save expanded downloads it under its own name alone", async () => {
  const { page } = await openPage(browser);
  await page.setInputFiles("#batch", join(scratch, "submission.zip"));
  await settled(page);
  await page.waitForFunction(() => !document.getElementById("downloadCsv").disabled);
  // Opened by the keyboard, Enter on the row: rows out of view keep their placeholder height
  // (content-visibility) until drawn, so a driver's click, aimed as it scrolls the row into
  // view, lands above it in Firefox and WebKit once the rows above take their own heights.
  await page.locator('#table tbody tr:has(td[title="submission.zip/../../escape.sav"])').focus();
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("fileName").textContent === "submission.zip/../../escape.sav");
  assert.equal(await page.textContent("#turn"), "258");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#saveExpanded")]);
  assert.equal(download.suggestedFilename(), "escape.sav");
  assert.equal(vexmoor(["expand", "submission.zip:../../escape.sav", "escape.sav"], scratch).status, 0);
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  assert.ok(Buffer.concat(chunks).equals(readFileSync(join(scratch, "escape.sav"))));
});

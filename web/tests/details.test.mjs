// The details list of the upper card: the referee's keys of the loaded save, against what
// `vexmoor report --json` gives for the same files.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { after, before, test } from "node:test";

import {
  launchBrowser, loadSave, openPage, realSavesDir, reportJson, scratchDir, syntheticSave,
  writeSave,
} from "./support.mjs";

const keys = ["integrity", "version", "product", "difficulty", "players", "humanPlayers",
  "mapSize", "seed", "fingerprint", "victory", "winner", "rules", "footprint"];

// How the list words a report value: "—" for null, the flags that are set and the marks of
// outside tools as lists ("none" when empty).
function expectedText(value) {
  if (value === null) return "—";
  if (Array.isArray(value)) return value.length ? value.join(", ") : "none";
  if (typeof value === "object") {
    const set = Object.keys(value).filter((name) => value[name]);
    return set.length ? set.join(", ") : "none";
  }
  return String(value);
}

const realSaves = readdirSync(realSavesDir).filter((n) => /\.(sav|SAV)$/.test(n))
  .map((n) => join(realSavesDir, n));
const scratch = scratchDir();
// A save the identity cannot be read from, and one whose compressed stream is cut.
const otherSaves = [
  writeSave(scratch, "synthetic.sav", syntheticSave()),
  writeSave(scratch, "cut.SAV",
    readFileSync(realSaves.find((f) => basename(f) === "cotm162.SAV")).subarray(0, 100_000)),
];

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

test("the details list shows the report's keys of each save", async () => {
  const { page, problems } = await openPage(browser);
  assert.equal(await page.getAttribute("#details", "open"), null, "closed at first");
  await page.click("#details summary");
  for (const file of [...realSaves, ...otherSaves]) {
    await loadSave(page, file);
    const [report] = reportJson([basename(file)], dirname(file));
    const shown = await page.evaluate((ids) => Object.fromEntries(ids.map((key) =>
      [key, document.getElementById(`detail-${key}`).textContent])), keys);
    const expected = Object.fromEntries(keys.map((key) => [key, expectedText(report[key])]));
    assert.deepEqual(shown, expected, basename(file));
    assert.ok(await page.isVisible("#detail-fingerprint"), basename(file));
  }
  assert.deepEqual(problems, []);
});

// The details list of the upper card: the referee's keys of the loaded save, against what
// `vexmoor report --json` gives for the same files.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { after, before } from "node:test";

import {
  launchBrowser, loadSave, openPage, realSavesDir, reportJson, scratchDir, syntheticSave, test,
  vexmoor, writeSave,
} from "./support.mjs";

const keys = ["integrity", "version", "product", "difficulty", "difficultyLevel", "players",
  "humanPlayers", "mapSize", "mapSizeLevel", "seed", "fingerprint", "victory", "winner",
  "turnLimit", "year", "reloads", "rules", "footprint"];

// How the list words a report value, in English and Russian: "—" for null, the flags that
// are set and the marks of outside tools as lists ("none (нет)" when empty), the integrity
// and a victory not yet won (which the report leaves null) in both languages, the year of a
// turn past the calendar and the reloads of a save without records with their notes.
const integrityRussian = {
  "ok": "в порядке", "truncated": "обрезано", "damaged": "повреждено",
  "not a Civ3 save": "не сохранение Civ3", "no GAME record": "нет записи GAME",
  "no reload records": "нет записей о перезагрузках", "extra bytes": "лишние байты",
};
// Games still running, as their GAME records say (see the window's details test).
const running = ["unc-test.sav", "extended.sav", "past.sav", "scenario.sav", "unrecorded.sav"];
function expectedText(value, key, report) {
  if (key === "integrity") return `${value} (${integrityRussian[value]})`;
  if (key === "victory" && value === null && running.includes(report.file)) return "none yet (пока нет)";
  if (key === "year" && report.calendar === "beyond") {
    return `${value} (beyond the standard calendar) (за пределами стандартного календаря)`;
  }
  if (key === "reloads" && value === -1) return "-1 (no reload records) (нет записей о перезагрузках)";
  if (value === null) return "—";
  if (Array.isArray(value)) return value.length ? value.join(", ") : "none (нет)";
  if (typeof value === "object") {
    const set = Object.keys(value).filter((name) => value[name]);
    return set.length ? set.join(", ") : "none (нет)";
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

// The real saves as other installs and games write them: cotm162 with its Deity named in
// Windows-1251 (Russian), GBK (Chinese) and Windows-1252 (French), and unc-test extended past
// the standard calendar (turn 553 of 1000), past its turn limit (541 of 540), with a
// scenario's time scale (turn 165 of 1000, 1 AD), and without its reload records.
function localizedSaves() {
  const expanded = join(scratch, "cotm162-expanded.sav");
  vexmoor(["expand", realSaves.find((f) => basename(f) === "cotm162.SAV"), expanded]);
  const cotm = readFileSync(expanded);
  const deity = cotm.indexOf(Buffer.from("DIFF\x08\0\0\0", "latin1")) + 8 + 6 * 124 + 4;
  const named = (name, bytes) => {
    const image = Buffer.from(cotm);
    image.fill(0, deity, deity + 64);
    Buffer.from(bytes).copy(image, deity);
    return writeSave(scratch, name, image);
  };
  const unc = readFileSync(realSaves.find((f) => basename(f) === "unc-test.sav"));
  const game = 8891;  // unc-test's GAME record
  const atTurn = (image, turn, limit) => {
    const save = Buffer.from(image);
    save.writeInt32LE(turn, game + 64);
    save.writeInt32LE(limit, game + 600);
    return save;
  };
  // The rules' time scale: parts of 40, 50, 100, 310 and 500 turns at 50, 25, 10, 5 and 1
  // years from 4000 BC, after the GAME section's playable civilizations.
  const scenario = Buffer.from(unc);
  const record = scenario.indexOf(Buffer.from("GAME\x01\0\0\0", "latin1")) + 12;
  const fields = record + 12 + 4 * scenario.readInt32LE(record + 8);
  [40, 50, 100, 310, 500, 0, 0].forEach((turns, i) => scenario.writeInt32LE(turns, fields + 48 + 4 * i));
  [50, 25, 10, 5, 1, 0, 0].forEach((years, i) => scenario.writeInt32LE(years, fields + 76 + 4 * i));
  const unrecorded = Buffer.from(unc);
  unrecorded.write("XPLS", unc.indexOf("RPLS"), "latin1");
  return [
    named("russian.SAV", [0xc1, 0xee, 0xe6, 0xe5, 0xf1, 0xf2, 0xe2, 0xee]),
    named("chinese.SAV", [0xc9, 0xf1, 0xbc, 0xb6]),
    named("french.SAV", [0x44, 0xe9, 0x69, 0x74, 0xe9]),
    writeSave(scratch, "extended.sav", atTurn(unc, 553, 1000)),
    writeSave(scratch, "past.sav", atTurn(unc, 541, 540)),
    writeSave(scratch, "scenario.sav", atTurn(scenario, 165, 1000)),
    writeSave(scratch, "unrecorded.sav", unrecorded),
  ];
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

test("the details list shows the report's keys of each save", async () => {
  const { page, problems } = await openPage(browser);
  assert.equal(await page.getAttribute("#details", "open"), null, "closed at first");
  await page.click("#details summary");
  for (const file of [...realSaves, ...otherSaves, ...localizedSaves()]) {
    await loadSave(page, file);
    const [report] = reportJson([basename(file)], dirname(file));
    const shown = await page.evaluate((ids) => Object.fromEntries(ids.map((key) =>
      [key, document.getElementById(`detail-${key}`).textContent])), keys);
    const expected = Object.fromEntries(keys.map((key) =>
      [key, expectedText(report[key], key, report)]));
    if (/^(russian|chinese|french)/.test(basename(file))) {
      assert.equal(shown.difficulty, "Deity", basename(file));
      assert.equal(shown.difficultyLevel, "6", basename(file));
    }
    if (basename(file) === "extended.sav") {
      assert.equal(shown.year, "2063");
      assert.equal(shown.turnLimit, "1000");
    }
    if (basename(file) === "past.sav") {
      assert.equal(shown.year, "-4000 (beyond the standard calendar) (за пределами стандартного календаря)");
    }
    if (basename(file) === "scenario.sav") assert.equal(shown.year, "1");
    if (basename(file) === "unrecorded.sav") assert.equal(shown.reloads, "-1 (no reload records) (нет записей о перезагрузках)");
    assert.deepEqual(shown, expected, basename(file));
    assert.ok(await page.isVisible("#detail-fingerprint"), basename(file));
    // The Russian half of every label is marked as Russian.
    assert.equal(await page.$$eval("#facts dt", (dts) => dts.every((dt) => dt.querySelector("[lang=ru]"))), true);
  }
  assert.deepEqual(problems, []);
});

test("the table writes the note beside a year past the calendar in both languages", async () => {
  const { page, problems } = await openPage(browser);
  const saves = localizedSaves().filter((f) => /past|russian/.test(basename(f)));
  await page.setInputFiles("#batch", saves);
  await page.waitForFunction(() => document.getElementById("downloadCsv").disabled === false);
  const years = await page.$$eval("#table tbody td[data-column=year]", (tds) => tds.map((td) =>
    [td.textContent, td.querySelector("[lang=ru]")?.textContent ?? null, td.scrollWidth <= td.clientWidth + 1]));
  assert.deepEqual(years, [
    ["1230", null, true],
    ["-4000 (beyond the standard calendar) (за пределами стандартного календаря)",
      "за пределами стандартного календаря", true],
  ]);
  assert.deepEqual(problems, []);
});

// "Check as one game": the table's saves judged as one game's series, against
// `vexmoor report --series --csv` on series made from the real saves.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe } from "node:test";
import { fileURLToPath } from "node:url";

import {
  downloadedCsv, lacks, launchBrowser, openPage, realSavesDir, scratchDir, settled, test, vexmoor,
} from "./support.mjs";

const scratch = scratchDir();

// A real plain save as if saved at another point of its game: the turn and playing time of
// its GAME record, its RPLS list rewritten to count `reloads` (copies of its last turn
// record, the section's count of turn records to match), the C3MT mark, or the file cut
// inside that list.
function seriesSave(image, { turn, seconds, reloads, c3mt = false, cut = false }) {
  let bytes = Buffer.from(image);
  let game = bytes.indexOf("GAME");
  while (bytes.readInt32LE(game + 4) !== 848) game = bytes.indexOf("GAME", game + 1);
  bytes.writeInt32LE(turn, game + 64);
  bytes.writeInt32LE(seconds * 1000, game + 604);
  if (c3mt) bytes[game + 19] = 0x40;
  const rpls = bytes.indexOf("RPLS");
  const first = rpls + 11;
  let end = first;
  let session;
  let leading = 0;
  while (bytes[end] !== 0x45 /* E */) {
    if (bytes[end] === 0x54 /* T */) {
      session = bytes.subarray(end, end + 17);
      leading += 1;
    }
    end += 17;
  }
  bytes.writeInt32LE(bytes.readInt32LE(rpls + 4) - leading + reloads + 1, rpls + 4);
  bytes = Buffer.concat([bytes.subarray(0, first), ...Array(reloads + 1).fill(session),
    bytes.subarray(end)]);
  return cut ? bytes.subarray(0, first + 17 * (reloads + 1) + 2) : bytes;
}

const unc = readFileSync(join(realSavesDir, "unc-test.sav"));
const expandedCotm = join(scratch, "cotm162-expanded.sav");
vexmoor(["expand", join(realSavesDir, "cotm162.SAV"), expandedCotm]);
const cotm = readFileSync(expandedCotm);
const at = (turn, seconds, reloads, more = {}) =>
  seriesSave(unc, { turn, seconds, reloads, ...more });

// unc-test.sav's game (turn 258, 85,364 s, 4 reloads) at turns 250 to 262, with one break
// in the line of play or none.
const series = {
  clean: [at(250, 80000, 2), at(254, 82000, 3), unc, at(262, 88000, 5)],
  replayed: [at(250, 80000, 2), at(254, 82000, 3), at(254, 82500, 4), unc],
  reloads: [at(250, 80000, 2), at(254, 82000, 3), at(258, 85364, 2), at(262, 88000, 5)],
  other: [at(250, 80000, 2), at(254, 82000, 3),
    seriesSave(cotm, { turn: 256, seconds: 84000, reloads: 3 }), unc],
  mark: [at(250, 80000, 2), at(254, 82000, 3), at(258, 85364, 4, { c3mt: true }),
    at(262, 88000, 5, { c3mt: true })],
  cut: [at(250, 80000, 2), at(254, 82000, 3, { cut: true }), unc, at(262, 88000, 5)],
};
const flagged = {
  clean: "continuous", replayed: "replayed", reloads: "reloads back",
  other: "other game, changed", mark: "tool mark", cut: "not whole",
};
for (const [name, saves] of Object.entries(series)) {
  mkdirSync(join(scratch, name));
  saves.forEach((bytes, i) => writeFileSync(join(scratch, name, `${i + 1}.sav`), bytes));
}
const files = (name) => [1, 2, 3, 4].map((i) => join(scratch, name, `${i}.sav`));

async function checkAsOneGame(page) {
  await settled(page);
  await page.check("#oneGame");
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

describe("check as one game", () => {
  test("saves chosen together are one series: the CSV of vexmoor report --series", async () => {
    const { page, problems } = await openPage(browser);
    for (const name of Object.keys(series)) {
      // Chosen out of order: the series puts them in the game's order.
      await page.setInputFiles("#batch", files(name).reverse());
      await checkAsOneGame(page);
      const cli = vexmoor(["report", "--series", "--csv", "4.sav", "3.sav", "2.sav", "1.sav"],
        join(scratch, name));
      assert.equal(cli.status, name === "clean" ? 0 : 1, name);
      assert.equal(await downloadedCsv(page), cli.stdout, name);
      const heading = await page.textContent("#table tbody tr.series-heading");
      assert.match(heading, new RegExp(`^Series 1: fingerprint [0-9a-f]{16}, 4 saves, ` +
        (name === "clean" ? "continuous$" : `not continuous: ${flagged[name]}$`)), name);
      await page.uncheck("#oneGame");
      await page.click("#clearBatch");
    }
    assert.deepEqual(problems, []);
  });

  test("a folder is a series; the switch off gives the table as before",
    { skip: lacks("folder") }, async () => {
    const { page } = await openPage(browser);
    await page.setInputFiles("#batchFolder", join(scratch, "replayed"));
    await checkAsOneGame(page);
    const cli = vexmoor(["report", "--series", "--csv", "replayed"], scratch);
    assert.equal(await downloadedCsv(page), cli.stdout);
    const continuity = await page.$$eval("#table tbody tr td[data-column=continuity]",
      (cells) => cells.map((c) => c.textContent));
    assert.deepEqual(continuity, ["first save", "continuous",
      "replayed: turn 254 at 22:46:40 and at 22:55: 0", "continuous"]);
    // The series are drawn on demand as the saves are: the table counts its heading and
    // rows (and the header) for a screen reader.
    assert.equal(await page.getAttribute("#table", "aria-rowcount"), "6");

    await page.uncheck("#oneGame");
    assert.equal(await page.getAttribute("#table", "aria-rowcount"), "5");
    assert.equal(await downloadedCsv(page),
      vexmoor(["report", "--csv", "replayed"], scratch).stdout);
    assert.equal(await page.$("#table tbody tr.series-heading"), null);
  });

  test("with a profile, the referee's columns and a count's filter",
    { skip: lacks("folder") }, async () => {
    const { page, problems } = await openPage(browser);
    const profile = join(dirname(fileURLToPath(import.meta.url)), "../../profiles",
      "conquests-1.22-deity.json");
    await page.selectOption("#profile", { label: JSON.parse(readFileSync(profile, "utf8")).name });
    await page.click("#columnChooser summary");
    await page.check("#columnChoices input[value=version]");
    await page.setInputFiles("#batchFolder", join(scratch, "other"));
    await checkAsOneGame(page);
    // The series carry the profile's column and verdicts, as report --series --profile.
    assert.equal(await downloadedCsv(page),
      vexmoor(["report", "--series", "--csv", "--profile", profile, "other"], scratch).stdout);
    const headers = () => page.$$eval("#table thead th", (ths) => ths.map((th) => th.dataset.column));
    assert.equal((await headers(page)).at(-1), "profile");
    assert.ok(!(await headers(page)).includes("version"));
    assert.ok(await page.isDisabled("#columnChoices input[value=version]"));

    // Each count shows its saves alone in the series too, and "in all" every one again.
    const counts = await page.$$eval("#counts button", (buttons) =>
      buttons.map((b) => [b.dataset.kind, parseInt(b.textContent, 10)]));
    assert.ok(counts.some(([kind, count]) => kind !== "all" && count > 0));
    for (const [kind, count] of counts) {
      await page.click(`#counts button[data-kind=${kind}]`);
      const rows = await page.$$("#table tbody tr:not(.series-heading):not([hidden])");
      assert.equal(rows.length, count, kind);
      await page.click("#counts button[data-kind=all]");
    }
    assert.equal((await page.$$("#table tbody tr:not(.series-heading):not([hidden])")).length, 4);

    await page.uncheck("#oneGame");
    assert.ok(await page.isEnabled("#columnChoices input[value=version]"));
    assert.ok((await headers(page)).includes("version"));
    assert.deepEqual(problems, []);
  });
});

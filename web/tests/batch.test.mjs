// The lower card of the page, many saves at once, against `vexmoor report --csv`.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, readFileSync, readdirSync } from "node:fs";
import { basename, join } from "node:path";
import { after, before, describe } from "node:test";

import {
  downloadedCsv, lacks, launchBrowser, openPage, pageUrl, realSavesDir, reportJson, scratchDir, settled,
  syntheticSave, test, vexmoor, writeSave,
} from "./support.mjs";

const folder = join(scratchDir(), "submitted");
mkdirSync(folder);
const oddSecond = new Date(2004, 2, 14, 21, 5, 33);

// Real saves beside synthetic ones: names that CSV must quote, that are not ASCII or that
// start as a formula, saves without a GAME record or reloads, an edited one, an empty
// file, one too large to load, and percentages that Qt writes with an exponent.
const saves = [
  ...readdirSync(realSavesDir).filter((n) => /\.(sav|SAV)$/.test(n)).map((n) => {
    copyFileSync(join(realSavesDir, n), join(folder, n));
    return n;
  }),
  ["a,b \"quoted\".sav", syntheticSave({ turn: 80, types: "TTTTTE" }), oddSecond],
  ["игра-ход-540.SAV", syntheticSave({ turn: 540, types: "TTTE" })],
  ["no-game-record.sav", syntheticSave({ game: false, types: "TTTE" })],
  ["edited.sav", syntheticSave({ edited: true, turn: 16 })],
  ["no-rpls.sav", syntheticSave({ types: "" })],
  ["empty.sav", Buffer.alloc(0)],
  ["too-large.sav", Buffer.concat([Buffer.from([0, 6]), Buffer.alloc(1_200_000)])],
  ["percent-1e+05.sav", syntheticSave({ turn: 1, types: "T".repeat(1001) + "E" })],
  // Names a spreadsheet would run as formulas: the CSV writes them as texts ('=...).
  ["=HYPERLINK(\"x\",\"y\").SAV", syntheticSave({ turn: 12, types: "TTE" })],
  ["@SUM(1+1) -2.sav", syntheticSave({ turn: 13, types: "TE" })],
].map((entry) => (typeof entry === "string" ? entry : basename(writeSave(folder, ...entry))));

// Playing times at the light's thresholds (75 % and 125 % of the allowance, 30-minute
// sessions), where the arithmetic of the reload control decides the colour.
const thresholdSaves = [];
for (let reloads = 2; reloads <= 30; ++reloads) {
  for (const base of [2400 * reloads, 1440 * reloads]) {
    for (const delta of [-1, 0, 1]) {
      const name = `threshold-${reloads}-${base + delta}.sav`;
      writeSave(folder, name, syntheticSave({ turn: 300, playMs: (base + delta) * 1000,
        types: "T".repeat(reloads + 1) + "E" }));
      thresholdSaves.push(name);
    }
  }
}

// Not saves of the folder as `vexmoor report FOLDER` takes it: another extension, a
// subfolder and a save inside it.
writeSave(folder, "notes.txt", Buffer.from("not a save"));
mkdirSync(join(folder, "older"));
writeSave(join(folder, "older"), "old.sav", syntheticSave({ turn: 5 }));

function reportCsv(files, parameters, cwd = folder) {
  return vexmoor(["report", "--csv", ...parameters, ...files], cwd).stdout;
}

async function setParameters(page, { days, sessions, minMinutes }) {
  await page.fill("#days", days);
  await page.fill("#sessions", sessions);
  await page.fill("#minMinutes", minMinutes);
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

describe("many saves", () => {
  test("the CSV is the one vexmoor report --csv writes, for every set of parameters", async () => {
    const { page, problems } = await openPage(browser);
    const files = [...saves, ...thresholdSaves];
    await page.setInputFiles("#batch", files.map((n) => join(folder, n)));
    const parameterSets = [
      { days: "30", sessions: "1.5", minMinutes: "30" },
      { days: "7", sessions: "1.1", minMinutes: "45" },
      { days: "15", sessions: "0.1", minMinutes: "30" },
      { days: "25", sessions: "0.3", minMinutes: "1" },
      { days: "$1E", sessions: " 2 ", minMinutes: "-5" },
      // No playing time and 2e19 sessions: an allowance beyond 64 bits.
      { days: "2000000000", sessions: "1e10", minMinutes: "30" },
    ];
    for (const parameters of parameterSets) {
      await setParameters(page, parameters);
      const expected = reportCsv(files, ["--days", parameters.days, "--sessions",
        parameters.sessions, "--min-minutes", parameters.minMinutes]);
      assert.equal(await downloadedCsv(page), expected, JSON.stringify(parameters));
    }
    assert.deepEqual(problems, []);
  });

  test("a long table draws the rows near its view and the rest as it scrolls", async () => {
    const { page, problems } = await openPage(browser);
    const files = [...saves, ...thresholdSaves];
    await page.setInputFiles("#batch", files.map((n) => join(folder, n)));
    await settled(page);
    const drawnNames = () => page.$$eval("#table tbody tr", (rows) => rows.map((r) => r.cells[0].title));
    const drawnFirst = await drawnNames();
    assert.ok(drawnFirst.length < files.length, `${drawnFirst.length} of ${files.length} drawn`);
    assert.deepEqual(drawnFirst, files.slice(0, drawnFirst.length));
    assert.equal(await page.getAttribute("#table", "aria-rowcount"), String(files.length + 1));
    assert.equal(await page.textContent("#counts button[data-kind=all]"), `${files.length} in all (всего)`);

    // Scrolled to its end, the table has every row, in order, and nothing below them.
    for (let i = 0; i < 20 && (await drawnNames()).length < files.length; ++i) {
      await page.$eval("#tablewrap", (wrap) => { wrap.scrollTop = wrap.scrollHeight; });
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
    }
    assert.deepEqual(await drawnNames(), files);
    assert.equal(await page.$eval("#tableRest", (rest) => rest.getBoundingClientRect().height), 0);
    const last = await page.$eval("#table tbody tr:last-child", (tr) => tr.getAttribute("aria-rowindex"));
    assert.equal(last, String(files.length + 1));

    // Sorted, the rows drawn are the first of the new order, from the top again.
    await page.click("#table th[data-column=reloads]");
    const reloads = await page.$$eval("#table tbody tr",
      (rows) => rows.filter((r) => r.cells.length > 2).map((r) => Number(r.cells[4].textContent)));
    assert.ok(reloads.length < files.length);
    assert.deepEqual(reloads, [...reloads].sort((a, b) => a - b));
    assert.equal(reloads[0], -1);
    assert.deepEqual(problems, []);
  });

  test("with the decimal comma the parameters are typed with a comma", async () => {
    const { page } = await openPage(browser, { locale: "ru-RU" });
    await page.setInputFiles("#batch", saves.map((n) => join(folder, n)));
    await setParameters(page, { days: "20", sessions: "2,5", minMinutes: "40" });
    const expected = reportCsv(saves, ["--days", "20", "--sessions", "2.5", "--min-minutes", "40"]);
    assert.equal(await downloadedCsv(page), expected);
  });

  test("a folder gives the saves directly inside it, as vexmoor report FOLDER does",
    { skip: lacks("folder") }, async () => {
    const { page } = await openPage(browser);
    await page.setInputFiles("#batchFolder", folder);
    const expected = reportCsv([basename(folder)], [], join(folder, ".."));
    assert.equal(await downloadedCsv(page), expected);
    const count = expected.trim().split("\n").length - 1;
    assert.equal(await page.textContent("#progressText"), `${count} saves read (прочитано: ${count})`);
  });

  test("the table sorts by a column and back, unread saves last", async () => {
    const { page } = await openPage(browser);
    await page.setInputFiles("#batch", saves.map((n) => join(folder, n)));
    await settled(page);
    // The Reloads cell of each row, null for a save that could not be read.
    const reloadsShown = async () => page.$$eval("#table tbody tr",
      (rows) => rows.map((r) => (r.cells.length > 2 ? Number(r.cells[4].textContent) : null)));
    const unread = saves.filter((n) => n.startsWith("too-large")).length;

    await page.click("#table th[data-column=reloads]");
    const ascending = await reloadsShown();
    const read = ascending.slice(0, -unread);
    assert.deepEqual(ascending.slice(-unread), Array(unread).fill(null));
    assert.deepEqual(read, [...read].sort((a, b) => a - b));

    await page.click("#table th[data-column=reloads]");
    const descending = await reloadsShown();
    assert.deepEqual(descending.slice(0, -unread), [...read].sort((a, b) => b - a));
    assert.deepEqual(descending.slice(-unread), Array(unread).fill(null));
    assert.equal(await page.getAttribute("#table th[data-column=reloads]", "aria-sort"), "descending");
  });

  test("one save dropped on the page is shown; several fill the table", async () => {
    const { page } = await openPage(browser);
    const drop = (target, names) => page.evaluate(([selector, files]) => {
      const transfer = new DataTransfer();
      for (const [name, base64] of files) {
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        transfer.items.add(new File([bytes], name));
      }
      const element = document.querySelector(selector);
      element.dispatchEvent(new DragEvent("dragenter", { bubbles: true, dataTransfer: transfer }));
      element.dispatchEvent(new DragEvent("drop", { bubbles: true, dataTransfer: transfer }));
    }, [target, names.map((n) => [n, readFileSync(join(folder, n)).toString("base64")])]);

    const one = saves[0];
    await drop("#single", [one]);
    await page.waitForFunction(() => document.getElementById("turn").textContent !== "");
    await settled(page);
    const [report] = reportJson([one], folder);
    assert.equal(await page.textContent("#turn"), String(report.turn));
    assert.equal(await page.textContent("#fileName"), one);
    assert.equal(await page.isHidden("#dropveil"), true);

    const two = saves.slice(0, 2);
    await drop("#single", two);
    await page.waitForFunction(() => document.getElementById("downloadCsv").disabled === false);
    assert.deepEqual(await page.$$eval("#table tbody tr", (rows) => rows.map((r) => r.cells[0].textContent)), two);

    // On the referees' card even one save goes to the table, after those there.
    await drop("#referees", [one]);
    await page.waitForFunction(() => document.querySelectorAll("#table tbody tr").length === 3);
  });
});

describe("a batch while it runs", () => {
  // Holds the pool's reads of all saves but the first until release() is called (the
  // first one's bytes, read by the page where its worker may not read it, pass).
  const holdReads = (page) => page.evaluate(() => {
    window.heldMessages = [];
    const post = Worker.prototype.postMessage;
    let first = true;
    Worker.prototype.postMessage = function hold(message, ...rest) {
      if (message.kind === "read" && !first && !message.bytes) window.heldMessages.push(() => post.call(this, message, ...rest));
      else post.call(this, message, ...rest);
      if (message.kind === "read") first = false;
    };
    window.release = () => {
      Worker.prototype.postMessage = post;
      for (const send of window.heldMessages.splice(0)) send();
    };
  });
  const tableFiles = (page) => page.$$eval("#table tbody tr", (rows) => rows.map((r) => r.cells[0].textContent));

  test("a single save is shown at once; cancel keeps the rows read", async () => {
    const { page } = await openPage(browser);
    await holdReads(page);
    await page.setInputFiles("#batch", saves.map((n) => join(folder, n)));
    await page.waitForFunction(() => document.querySelectorAll("#table tbody tr").length === 1);
    await page.setInputFiles("#file", join(folder, saves[1]));
    await page.waitForFunction((name) => document.getElementById("fileName").textContent === name, saves[1]);
    assert.equal(await page.isDisabled("#downloadCsv"), true);
    await page.click("#cancelBatch");
    await page.evaluate(() => window.release());
    await settled(page);
    assert.deepEqual(await tableFiles(page), [saves[0]]);
    assert.equal(await downloadedCsv(page), reportCsv([saves[0]], []));
  });

  test("more saves are added to the table, and Clear empties it", async () => {
    const { page } = await openPage(browser);
    await page.setInputFiles("#batch", saves.slice(0, 3).map((n) => join(folder, n)));
    await settled(page);
    await page.setInputFiles("#batch", saves.slice(3, 6).map((n) => join(folder, n)));
    await settled(page);
    assert.deepEqual(await tableFiles(page), saves.slice(0, 6));
    assert.equal(await downloadedCsv(page), reportCsv(saves.slice(0, 6), []));
    await page.click("#clearBatch");
    assert.deepEqual(await tableFiles(page), []);
    assert.equal(await page.isHidden("#batchProgress"), true);
    assert.equal(await page.isDisabled("#downloadCsv"), true);
    await page.setInputFiles("#batch", join(folder, saves[2]));
    await settled(page);
    assert.equal(await downloadedCsv(page), reportCsv([saves[2]], []));
  });
});

describe("workers that break", () => {
  test("give every save its error row, and a single save its message beside Load File", async () => {
    // Every worker the page starts stops at once with an error.
    const { page, problems } = await openPage(browser, { initScript: () => {
      const broken = URL.createObjectURL(new Blob(["throw new Error('broken')"], { type: "text/javascript" }));
      window.Worker = class extends Worker {
        constructor() {
          super(broken);
        }
      };
    } });
    const chosen = saves.slice(0, 5);
    await page.setInputFiles("#batch", chosen.map((n) => join(folder, n)));
    const csv = (await downloadedCsv(page)).split("\n");
    assert.equal(csv[0], reportCsv([saves[0]], []).split("\n")[0]);
    // Each engine words the worker's error its own way ("Uncaught Error: broken" in Chromium,
    // "Script error." in WebKit).
    const broke = (name) => new RegExp(`^Cannot read "${name.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")}": .+`);
    const field = (text) => (/[",]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text);
    assert.equal(csv.length, chosen.length + 2);
    chosen.forEach((name, i) => {
      assert.ok(csv[i + 1].startsWith(`${field(name)},`), csv[i + 1]);
      // The error, the last field, is quoted for its quotes and the name's.
      assert.ok(csv[i + 1].includes(`,"Cannot read ""${name.replace(/"/g, '""')}"": `) && csv[i + 1].endsWith('"'), csv[i + 1]);
    });
    assert.equal(await page.textContent("#counts button[data-kind=loadError]"), "5 load error (ошибка загрузки)");

    await page.setInputFiles("#file", join(folder, saves[0]));
    await page.waitForFunction(() => document.getElementById("loadError").textContent !== "");
    assert.match(await page.textContent("#loadError"), broke(saves[0]));
    assert.equal(await page.textContent("#fileName"), "or drop a save anywhere on this page (или перетащите сохранение на страницу)");
    assert.deepEqual(problems, []);
  });
});

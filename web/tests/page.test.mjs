// The upper card of the page, one save at a time, against the desktop program's own
// report on the same files.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe } from "node:test";

import {
  asShown, filePageUrl, httpPageUrl, launchBrowser, loadSave, openPage, parameterMessage,
  realSavesDir, reportJson, scratchDir, serveFolder, settled, shownFields, syntheticSave, test,
  vexmoor, webDir, writeSave,
} from "./support.mjs";

const realSaves = readdirSync(realSavesDir).filter((n) => /\.(sav|SAV)$/.test(n))
  .map((n) => join(realSavesDir, n));

const scratch = scratchDir();
// Saves that take the analysis down its other paths.
const syntheticSaves = [
  ["no-game-record.sav", { game: false, types: "TTTTE" }],
  ["edited.sav", { edited: true }],
  ["header-300.sav", { header: 300, turn: 16, types: "TTTE" }],
  ["turn-541.sav", { turn: 541 }],
  ["no-rpls.sav", { types: "" }],
  ["negative-time.sav", { playMs: -1500, types: "TE" }],
].map(([name, fields]) => writeSave(scratch, name, syntheticSave(fields)));

// "h:m:s" with fields padded by spaces, back to seconds.
function secondsOf(timeText) {
  const m = /^ *(-?\d+): *(-?\d+): *(-?\d+)$/.exec(timeText);
  assert.ok(m, `not a time text: "${timeText}"`);
  return Number(m[1]) * 3600 + Number(m[2]) * 60 + Number(m[3]);
}

function assertShowsReport(shown, report, separator) {
  const name = report.file;
  assert.equal(shown.error, "", name);
  assert.equal(shown.turn, report.turn === null ? "" : String(report.turn), name);
  assert.equal(shown.year, report.year === null ? "" : String(report.year), name);
  if (report.gameRecord) assert.equal(secondsOf(shown.playTime), report.playSeconds, name);
  else assert.equal(shown.playTime, "", name);
  assert.equal(shown.reloads, String(report.reloads), name);
  assert.equal(secondsOf(shown.sessionTime), report.sessionSeconds, name);
  assert.equal(Number(shown.reloadPercent.replace(separator, ".")), report.reloadPercent, name);
  if (!Number.isInteger(report.reloadPercent)) assert.ok(shown.reloadPercent.includes(separator));
  assert.equal(shown.edited, report.edited, name);
  assert.equal(shown.maxReloads, String(report.maxReloads), name);
  // A file that is not a whole save shows the neutral lamp instead of the command's light.
  assert.equal(shown.light, report.integrity === "ok" ? report.light : "none", name);
  assert.notEqual(shown.meaning, "", name);
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

describe("one save", () => {
  // Opened from disk and from a host: over http the page may ask its own host (for its
  // manifest, icons and service worker), nothing else.
  for (const [where, url] of [["from disk", filePageUrl], ["over http", httpPageUrl]]) {
    const own = (request) => /^(file|data|blob):/.test(request) ||
      (url.startsWith("http:") && request.startsWith(new URL(url).origin + "/"));
    for (const [locale, separator] of [["en-US", "."], ["ru-RU", ","]]) {
      test(`every save shows what vexmoor report reads (${locale}, ${where})`, async () => {
        const { page, requests, problems } = await openPage(browser, { locale, url });
        assert.equal(await page.inputValue("#sessions"), `1${separator}5`);
        for (const file of [...realSaves, ...syntheticSaves]) {
          await loadSave(page, file);
          assert.equal(await page.textContent("#loadError"), "", basename(file));
          const [report] = reportJson([basename(file)], join(file, ".."));
          assertShowsReport(await shownFields(page), report, separator);
        }
        assert.deepEqual(requests.filter((request) => !own(request)), []);
        assert.deepEqual(problems, []);
      });
    }
  }

  test("editing a parameter judges again at once", async () => {
    const { page } = await openPage(browser);
    const save = realSaves.find((f) => basename(f) === "cotm162.SAV");
    await loadSave(page, save);
    // The playing time allows 243.6 sessions of 30 minutes and 730.9 of 10; 197 reloads.
    const steps = [
      [{}, "red"],
      [{ days: "1000" }, "yellow"],
      [{ days: "1000", minMinutes: "10" }, "green"],
      [{ days: "1000", minMinutes: "10", sessions: "0.1" }, "red"],
    ];
    for (const [fields, light] of steps) {
      const values = { days: "30", sessions: "1.5", minMinutes: "30", ...fields };
      for (const [id, value] of Object.entries(values)) await page.fill(`#${id}`, value);
      const [report] = reportJson([basename(save)], realSavesDir, ["--days", values.days,
        "--sessions", values.sessions, "--min-minutes", values.minMinutes]);
      assert.equal(report.light, light);
      const shown = await shownFields(page);
      assert.equal(shown.light, light, JSON.stringify(values));
      assert.equal(shown.maxReloads, String(report.maxReloads), JSON.stringify(values));
      assert.equal(shown.error, "");
    }

    // Ticking the edited mark by hand turns the light red; clearing it gives it back.
    const meaning = (await shownFields(page)).meaning;
    await page.check("#edited");
    assert.equal((await shownFields(page)).light, "red");
    assert.notEqual((await shownFields(page)).meaning, meaning);
    await page.uncheck("#edited");
    assert.equal((await shownFields(page)).light, "red");
    assert.equal((await shownFields(page)).meaning, meaning);
  });
});

describe("texts", () => {
  test("every caption of the window is on the page, blanks included", async () => {
    const form = readFileSync(join(dirname(fileURLToPath(import.meta.url)), "../../app/window/Form1.ui"), "utf8");
    const captions = [...form.matchAll(/<string notr="true">([^<]*)<\/string>/g)]
      .map((m) => m[1].replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"')
        .replace(/&amp;/g, "&"))
      // The page offers the expanded save as a download instead of a save dialog.
      .filter((text) => text !== "Save File");
    assert.ok(captions.length > 15);
    const { page } = await openPage(browser);
    const shown = await page.evaluate(() => [document.title,
      ...Array.from(document.querySelectorAll("body *"), (e) => e.textContent)]);
    for (const caption of captions) assert.ok(shown.includes(caption), `"${caption}"`);
  });
});

describe("rejected parameters", () => {
  test("show the program's message beside the fields and keep the verdict", async () => {
    const { page } = await openPage(browser);
    await loadSave(page, realSaves[0]);
    const verdict = await shownFields(page);
    const cases = [
      ["days", "abc", ["--days", "abc"]],
      ["days", "", ["--days", ""]],
      ["days", "30 ", ["--days", "30 "]],
      ["sessions", "1,5", ["--sessions", "1,5"]],
      ["minMinutes", "9999999999", ["--min-minutes", "9999999999"]],
      ["sessions", "1e5000", ["--sessions", "1e5000"]],
      ["sessions", "1e4931", ["--sessions", "1e4931"]],
    ];
    for (const [id, text, parameters] of cases) {
      await page.fill(`#${id}`, text);
      const shown = await shownFields(page);
      assert.equal(shown.error, asShown(parameterMessage(parameters)), `${id} "${text}"`);
      assert.equal(shown.maxReloads, verdict.maxReloads);
      assert.equal(shown.light, verdict.light);
      assert.equal(await page.getAttribute(`#${id}`, "aria-invalid"), "true");
      await page.fill(`#${id}`, id === "sessions" ? "1.5" : "30");
      assert.equal((await shownFields(page)).error, "");
    }
  });

  test("the decimal comma of the browser's language", async () => {
    const { page } = await openPage(browser, { locale: "ru-RU" });
    await page.fill("#sessions", "1.5");
    assert.equal((await shownFields(page)).error, "'1.5' is not a valid floating point value.");
    await page.fill("#sessions", "2,5");
    // Before any load: no playing time, so the allowance is days x sessions, and no light.
    assert.deepEqual([(await shownFields(page)).maxReloads, (await shownFields(page)).light],
      ["75", "none"]);
  });
});

describe("loading", () => {
  test("a save too large for its buffer is refused and the shown save stays", async () => {
    const { page } = await openPage(browser);
    await loadSave(page, realSaves[0]);
    const before = await shownFields(page);
    const tooLarge = writeSave(scratch, "too-large.SAV",
      Buffer.concat([Buffer.from([0x00, 0x06]), Buffer.alloc(1_200_000)]));
    await loadSave(page, tooLarge);
    const [report] = reportJson(["too-large.SAV"], scratch);
    assert.match(report.error, /too large/);
    // Beside Load File, not under the parameters.
    assert.equal(await page.textContent("#loadError"), asShown(report.error));
    assert.deepEqual(await shownFields(page), before);
    await loadSave(page, realSaves[0]);
    assert.equal(await page.textContent("#loadError"), "");
  });

  test("Save expanded downloads the expanded save under its own name", async () => {
    const { page } = await openPage(browser);
    const compressed = realSaves.find((f) => readFileSync(f).subarray(0, 2).equals(Buffer.from([0, 6])));
    assert.ok(compressed, "a compressed real save");
    await loadSave(page, compressed);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#saveExpanded")]);
    assert.equal(download.suggestedFilename(), basename(compressed));
    const expanded = join(scratch, "expanded.sav");
    assert.equal(vexmoor(["expand", compressed, expanded]).status, 0);
    const chunks = [];
    for await (const chunk of await download.createReadStream()) chunks.push(chunk);
    assert.ok(Buffer.concat(chunks).equals(readFileSync(expanded)));
  });

  test("a save of 12,000,001 bytes, the most a plain save may have", async () => {
    const { page } = await openPage(browser);
    const full = writeSave(scratch, "full.sav", syntheticSave({ size: 12_000_001 }));
    await loadSave(page, full);
    const [report] = reportJson(["full.sav"], scratch);
    assertShowsReport(await shownFields(page), report, ".");
  });

  test("the page works from a web server too", async () => {
    const server = await serveFolder(webDir);
    try {
      const url = `${server.url}index.html`;
      const { page, problems } = await openPage(browser, { url });
      await loadSave(page, realSaves[0]);
      const [report] = reportJson([basename(realSaves[0])], realSavesDir);
      assertShowsReport(await shownFields(page), report, ".");
      await settled(page);
      assert.deepEqual(problems, []);
    } finally {
      await server.stop();
    }
  });
});

describe("an honest lamp", () => {
  test("no save, and a first load that failed, show no light but say why", async () => {
    const { page } = await openPage(browser);
    const lamp = () => page.evaluate(() => [document.getElementById("light").dataset.light,
      document.getElementById("light").dataset.state, document.getElementById("lightMeaning").textContent]);
    assert.deepEqual(await lamp(), ["none", "noSave", "No save loaded (Сохранение не загружено)"]);
    await page.fill("#days", "10");
    assert.deepEqual(await lamp(), ["none", "noSave", "No save loaded (Сохранение не загружено)"]);
    assert.equal(await page.textContent("#maxReloads"), "15");
    const tooLarge = writeSave(scratch, "too-large-first.SAV",
      Buffer.concat([Buffer.from([0x00, 0x06]), Buffer.alloc(1_200_000)]));
    await loadSave(page, tooLarge);
    assert.match(await page.textContent("#loadError"), /too large/);
    assert.deepEqual(await lamp(),
      ["none", "loadError", "The save could not be loaded (Сохранение не удалось загрузить)"]);
    await loadSave(page, realSaves[0]);
    assert.notEqual((await lamp())[0], "none");
  });

  test("a file that is not a whole save shows a neutral lamp with the reason", async () => {
    const { page } = await openPage(browser);
    const cases = [
      [writeSave(scratch, "notes.SAV", Buffer.from("These are my notes, not a save.\n")),
        "Not a whole save: not a Civ3 save (Не целое сохранение: не сохранение Civ3)"],
      [writeSave(scratch, "cut.SAV", readFileSync(realSaves.find((f) => basename(f) === "cotm162.SAV"))
        .subarray(0, 100_000)), "Not a whole save: truncated (Не целое сохранение: обрезано)"],
    ];
    for (const [file, words] of cases) {
      await loadSave(page, file);
      const [report] = reportJson([basename(file)], scratch);
      assert.notEqual(report.integrity, "ok");
      assert.ok(["green", "yellow", "red"].includes(report.light), "the command keeps its light");
      const shown = await shownFields(page);
      assert.equal(shown.light, "none", basename(file));
      assert.equal(shown.meaning, words);
      // Editing a parameter leaves it neutral.
      await page.fill("#days", "1000");
      assert.equal((await shownFields(page)).light, "none");
      await page.fill("#days", "30");

      await page.setInputFiles("#batch", file);
      await settled(page);
      const cell = page.locator("#table td[data-column=light]").last();
      assert.equal(await cell.textContent(), words);
      assert.equal(await cell.locator(".dot").getAttribute("class"), "dot none");
    }
    // A whole save lights up again.
    await loadSave(page, realSaves[0]);
    assert.notEqual((await shownFields(page)).light, "none");
  });
});

test("the file's date is the even second the program keeps", async () => {
  const { page } = await openPage(browser, { locale: "ru-RU" });
  const file = writeSave(scratch, "odd-second.sav", syntheticSave(), new Date(2004, 2, 14, 21, 5, 33));
  await loadSave(page, file);
  const expected = await page.evaluate(() => new Date(2004, 2, 14, 21, 5, 32).toLocaleString("ru-RU"));
  assert.equal(await page.textContent("#fileDate"), expected);
});

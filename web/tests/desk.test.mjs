// The referee's desk on the page: competition profiles, the counts and filters above the
// table, the referee's columns, rows opened in the upper card, and what the browser keeps
// between visits or puts in a link; checked against `vexmoor report` on the same files.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe } from "node:test";

import {
  asShown, axeViolations, downloadedCsv, launchBrowser, loadSave, openPage, pageUrl,
  parameterMessage, realSavesDir, reportJson, scratchDir, settled, shownFields, syntheticSave,
  test, vexmoor, writeSave,
} from "./support.mjs";

const profilesDir = join(dirname(fileURLToPath(import.meta.url)), "../../profiles");
const exampleProfiles = readdirSync(profilesDir).filter((n) => n.endsWith(".json")).sort();

const folder = join(scratchDir(), "competition");
mkdirSync(folder);
// The real saves, one cut short, files that are no save at all, a synthetic save whose
// identity cannot be read, and one too large to load.
const saves = [
  ...readdirSync(realSavesDir).filter((n) => /\.(sav|SAV)$/.test(n)).map((n) => {
    copyFileSync(join(realSavesDir, n), join(folder, n));
    return n;
  }),
  ["cut.SAV", readFileSync(join(realSavesDir, "cotm162.SAV")).subarray(0, 100_000)],
  ["synthetic.sav", syntheticSave({ turn: 80, types: "TTTTTE" })],
  ["notes.sav", Buffer.from("not a save")],
  ["empty.sav", Buffer.alloc(0)],
  ["too-large.sav", Buffer.concat([Buffer.from([0, 6]), Buffer.alloc(1_200_000)])],
].map((entry) => (typeof entry === "string" ? entry : basename(writeSave(folder, ...entry))));

// A profile of the folder's own: every example's rules in one, under another name.
writeSave(folder, "own.json", Buffer.from(JSON.stringify({ name: "Our league", version: "24.10",
  difficulty: ["Deity", "Warlord"], minPlayers: 4 })));

// The fields of a CSV line, unquoted.
const csvFields = (line) => Array.from(line.matchAll(/(?:^|,)("(?:[^"]|"")*"|[^,]*)/g),
  ([, field]) => field.replace(/^"([\s\S]*)"$/, "$1").replace(/""/g, "\""));

function reportCsv(files, args) {
  return vexmoor(["report", "--csv", ...args, ...files], folder).stdout;
}

async function loadBatch(page, files = saves) {
  await page.setInputFiles("#batch", files.map((n) => join(folder, n)));
  await settled(page);
  await page.waitForFunction(() => !document.getElementById("downloadCsv").disabled);
}

async function chooseExample(page, file) {
  const { name } = JSON.parse(readFileSync(join(profilesDir, file), "utf8"));
  await page.selectOption("#profile", { label: name });
  return name;
}

const headers = (page) => page.$$eval("#table thead th", (ths) => ths.map((th) => th.dataset.column));
const shownNames = (page) => page.$$eval("#table tbody tr",
  (trs) => trs.filter((tr) => !tr.hidden).map((tr) => tr.cells[0].textContent));

// What the upper card shows, its date and details included.
async function upperCard(page) {
  return {
    ...(await shownFields(page)),
    ...(await page.evaluate(() => ({
      name: document.getElementById("fileName").textContent,
      date: document.getElementById("fileDate").textContent,
      loadError: document.getElementById("loadError").textContent,
      details: Array.from(document.querySelectorAll("#details dd"), (dd) => dd.textContent),
      profile: document.getElementById("profileVerdict").textContent,
    }))),
  };
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

describe("competition profiles", () => {
  test("the CSV is the one vexmoor report --csv --profile writes, for each profile", async () => {
    const { page, problems } = await openPage(browser);
    await loadBatch(page);
    assert.equal(await downloadedCsv(page), reportCsv(saves, []));
    for (const file of exampleProfiles) {
      await chooseExample(page, file);
      assert.equal((await headers(page)).at(-1), "profile");
      assert.equal(await downloadedCsv(page), reportCsv(saves, ["--profile", join(profilesDir, file)]), file);
    }
    await page.setInputFiles("#profileFile", join(folder, "own.json"));
    await page.waitForFunction(() => document.getElementById("profile").value === "file");
    assert.equal(await downloadedCsv(page), reportCsv(saves, ["--profile", "own.json"]));
    await page.selectOption("#profile", "");
    assert.notEqual((await headers(page)).at(-1), "profile");
    assert.equal(await downloadedCsv(page), reportCsv(saves, []));
    assert.deepEqual(problems, []);
  });

  test("the save on show gets the profile's verdict, reasons and the start file and saves it is beside the lamp", async () => {
    const { page } = await openPage(browser);
    assert.ok(await page.isHidden("#profileVerdict"));
    for (const file of exampleProfiles) {
      const name = await chooseExample(page, file);
      for (const save of saves.slice(0, 3)) {
        await loadSave(page, join(folder, save));
        const [report] = reportJson([save], folder, ["--profile", join(profilesDir, file)]);
        const shown = await page.evaluate(() => ({
          ok: document.getElementById("profileVerdict").dataset.ok,
          name: document.querySelector("#profileVerdict strong").textContent,
          reasons: Array.from(document.querySelectorAll("#profileVerdict li"), (li) => li.textContent),
          matched: document.querySelector("#profileVerdict .matched")?.textContent || "",
        }));
        // The start file and saves matched, in the brackets of the report's Profile column.
        const [header, line] = reportCsv([save], ["--profile", join(profilesDir, file)]).split("\n").map(csvFields);
        const matched = /^(?:(?:ok|failed)(?: \((.*?)\))?(?::|$))?/.exec(line[header.indexOf("profile")])[1] || "";
        assert.deepEqual(shown, { ok: String(report.profile.ok), name, reasons: report.profile.reasons, matched },
          `${save} against ${file}`);
        if (file === "cotm162-three-classes.json" && save === "cotm162.SAV") assert.equal(matched, "start file Open");
      }
    }
  });

  test("a profile that cannot be read shows the command's message and changes nothing else", async () => {
    const { page } = await openPage(browser);
    await chooseExample(page, exampleProfiles[0]);
    await loadSave(page, join(folder, saves[0]));
    await loadBatch(page);
    const before = { choice: await page.inputValue("#profile"), headers: await headers(page),
      card: await upperCard(page), csv: await downloadedCsv(page) };
    const bad = [
      ["unknown-key.json", '{"name": "x", "bad": 1}'],
      ["not-json.json", "{\"name\": \"x\",\n}"],
      ["not-utf8.json", Buffer.from([0x7b, 0x22, 0x6e, 0x22, 0x3a, 0xff, 0x7d])],
      ["too-large.json", Buffer.alloc((1 << 20) + 1, 0x20)],
    ];
    for (const [name, content] of bad) {
      const path = writeSave(scratchDir(), name, Buffer.from(content));
      const { stderr, status } = vexmoor(["report", "--profile", name, saves[0]], dirname(path));
      assert.equal(status, 2, name);
      const message = asShown(stderr.trim().replace(/^vexmoor report: /, ""));
      await page.evaluate(() => { document.getElementById("profileError").textContent = ""; });
      await page.setInputFiles("#profileFile", path);
      await page.waitForFunction(() => document.getElementById("profileError").textContent !== "");
      assert.equal(await page.textContent("#profileError"), message, name);
      assert.deepEqual({ choice: await page.inputValue("#profile"), headers: await headers(page),
        card: await upperCard(page), csv: await downloadedCsv(page) }, before, name);
    }
    await page.selectOption("#profile", "");
    assert.equal(await page.textContent("#profileError"), "");
  });
});

describe("the table for a referee", () => {
  test("one line counts the rows by verdict; a count shows those rows alone, and again all", async () => {
    const { page } = await openPage(browser);
    await chooseExample(page, exampleProfiles[0]);
    await loadBatch(page);
    const reports = reportJson(saves, folder, ["--profile", join(profilesDir, exampleProfiles[0])]);
    // The kinds a row counts under, from the command's own report.
    const kinds = (r) => [r.integrity === undefined ? "loadError"
      : r.integrity !== "ok" ? "notWhole" : r.light, ...(r.profile && !r.profile.ok ? ["profileFailed"] : [])];
    const expected = new Map();
    for (const r of reports) for (const kind of kinds(r)) expected.set(kind, [...(expected.get(kind) || []), r.file]);
    // The three lights always, the other kinds when a row has them.
    const order = ["green", "yellow", "red", "notWhole", "loadError", "unjudged", "profileFailed"];
    const counts = await page.$$eval("#counts button", (bs) => bs.map((b) => [b.dataset.kind, parseInt(b.textContent, 10)]));
    assert.deepEqual(counts, [["all", saves.length], ...order
      .filter((kind) => expected.has(kind) || ["green", "yellow", "red"].includes(kind))
      .map((kind) => [kind, (expected.get(kind) || []).length])]);
    for (const kind of ["red", "notWhole", "loadError", "profileFailed"]) assert.ok(expected.has(kind), kind);
    for (const [kind, files] of expected) {
      await page.click(`#counts button[data-kind=${kind}]`);
      assert.deepEqual((await shownNames(page)).sort(), [...files].sort(), kind);
      assert.equal(await page.getAttribute(`#counts button[data-kind=${kind}]`, "aria-pressed"), "true");
      // The CSV always holds every row.
      assert.equal(await downloadedCsv(page), reportCsv(saves, ["--profile", join(profilesDir, exampleProfiles[0])]));
      await page.click(`#counts button[data-kind=${kind}]`);
      assert.equal((await shownNames(page)).length, saves.length, `${kind} again`);
    }
  });

  test("the referee's columns can be shown, sort, and are remembered", async () => {
    const { page, context } = await openPage(browser);
    await loadBatch(page);
    const reports = reportJson(saves, folder);
    await page.click("#columnChooser summary");
    // In the order of the report's keys.
    const referee = ["version", "difficulty", "players", "mapSize", "fingerprint", "footprint"];
    for (const key of referee) await page.check(`#columnChoices input[value=${key}]`);
    const shown = await headers(page);
    assert.deepEqual(shown.slice(-referee.length), referee);
    const cellsOf = (key) => page.$$eval(`#table tbody td[data-column=${key}]`, (tds) => tds.map((td) => td.textContent));
    // In the words of the Details list of each save loaded alone.
    const loaded = reports.filter((r) => r.integrity !== undefined);
    const { page: alone } = await openPage(browser);
    const details = [];
    for (const r of loaded) {
      await loadSave(alone, join(folder, r.file));
      details.push(Object.fromEntries(await Promise.all(referee.map(async (key) =>
        [key, await alone.textContent(`#detail-${key}`)]))));
    }
    for (const key of referee) {
      assert.deepEqual(await cellsOf(key), details.map((d) => d[key]), key);
    }
    // Players by number, a save without them first; the difficulty by its name.
    await page.click("#table thead th[data-column=players] button");
    const players = loaded.map((r) => r.players).sort((a, b) => (a ?? -Infinity) - (b ?? -Infinity))
      .map((n) => (n === null ? "—" : String(n)));
    assert.deepEqual(await cellsOf("players"), players);
    await page.click("#table thead th[data-column=difficulty] button");
    await page.click("#table thead th[data-column=difficulty] button");
    assert.equal(await page.getAttribute("#table thead th[data-column=difficulty]", "aria-sort"), "descending");
    const difficulties = await cellsOf("difficulty");
    assert.deepEqual(difficulties, [...difficulties].sort().reverse());
    await page.uncheck("#columnChoices input[value=fingerprint]");
    // The next visit shows the same columns.
    const next = await context.newPage();
    await next.goto(pageUrl);
    await next.waitForSelector("body[data-ready=true]");
    assert.deepEqual(await next.$$eval("#columnChoices input:checked", (bs) => bs.map((b) => b.value)),
      referee.filter((key) => key !== "fingerprint"));
  });

  test("a row opens its save in the upper card as if it had been loaded alone, without reading it again", async () => {
    const { page: alone } = await openPage(browser);
    const { page } = await openPage(browser);
    for (const p of [alone, page]) await chooseExample(p, exampleProfiles[1]);
    await loadBatch(page);
    // Every file the page reads goes to its worker in a message naming the file.
    await page.evaluate(() => {
      window.filesRead = 0;
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function counted(message, ...rest) {
        if (message && (message.file || message.entries)) window.filesRead += 1;
        return post.call(this, message, ...rest);
      };
    });
    const reads = () => page.evaluate(() => window.filesRead);
    for (const [index, name] of saves.entries()) {
      const row = page.locator(`#table tbody tr:has(td[title="${name}"])`);
      if (index % 2) await row.click();
      else {
        await row.focus();
        await page.keyboard.press("Enter");
      }
      await settled(page);
      await loadSave(alone, join(folder, name));
      assert.deepEqual(await upperCard(page), await upperCard(alone), name);
    }
    assert.equal(await reads(), 0);
  });
});

test("axe finds no violation on the referee's desk, light and dark", async () => {
  for (const colorScheme of ["light", "dark"]) {
    const { page } = await openPage(browser, { locale: "ru-RU", colorScheme });
    await chooseExample(page, exampleProfiles[0]);
    await loadBatch(page);
    await page.click("#columnChooser summary");
    for (const key of ["difficulty", "players", "footprint"]) await page.check(`#columnChoices input[value=${key}]`);
    await page.click("#counts button[data-kind=profileFailed]");
    await page.click(`#table tbody tr:has(td[title="${saves[1]}"])`);
    await page.click("#copyLink");
    await page.waitForSelector("#linkCopied[data-link]");
    await page.setInputFiles("#profileFile", writeSave(scratchDir(), "bad.json", Buffer.from("{")));
    await page.waitForFunction(() => document.getElementById("profileError").textContent !== "");
    assert.deepEqual(await axeViolations(page), [], colorScheme);
  }
});

describe("remembered and shared", () => {
  test("the parameters and the profile are there at the next visit", async () => {
    const { page, context } = await openPage(browser, { locale: "ru-RU" });
    await page.fill("#days", "45");
    await page.fill("#sessions", "2,5");
    await page.fill("#minMinutes", "20");
    const name = await chooseExample(page, exampleProfiles[1]);
    // A text the control refuses is not kept.
    await page.fill("#minMinutes", "x");
    const next = await context.newPage();
    await next.goto(pageUrl);
    await next.waitForSelector("body[data-ready=true]");
    assert.deepEqual([await next.inputValue("#days"), await next.inputValue("#sessions"),
      await next.inputValue("#minMinutes")], ["45", "2,5", "20"]);
    assert.equal(await next.$eval("#profile", (s) => s.selectedOptions[0].textContent), name);
  });

  test("a link sets the parameters; a bad value shows the message and is not kept", async () => {
    const { page, context } = await openPage(browser, { locale: "ru-RU",
      url: `${pageUrl}#days=60&sessions=0.5&minutes=15` });
    assert.deepEqual([await page.inputValue("#days"), await page.inputValue("#sessions"),
      await page.inputValue("#minMinutes")], ["60", "0,5", "15"]);
    assert.equal(await page.textContent("#error"), "");
    await loadSave(page, join(folder, saves[0]));
    const [report] = reportJson([saves[0]], folder, ["--days", "60", "--sessions", "0.5", "--min-minutes", "15"]);
    assert.equal((await shownFields(page)).maxReloads, String(report.maxReloads));

    const bad = await context.newPage();
    await bad.goto(`${pageUrl}#days=60&sessions=abc&minutes=15`);
    await bad.waitForSelector("body[data-ready=true]");
    assert.equal(await bad.textContent("#error"), asShown(parameterMessage(["--sessions", "abc"])));
    const next = await context.newPage();
    await next.goto(pageUrl);
    await next.waitForSelector("body[data-ready=true]");
    assert.equal(await next.inputValue("#sessions"), "0,5");
  });

  test("Copy link gives the parameters and nothing of the saves", async () => {
    const { page } = await openPage(browser, { locale: "ru-RU" });
    await page.fill("#days", "21");
    await page.fill("#sessions", "1,25");
    await loadSave(page, join(folder, saves[0]));
    await loadBatch(page);
    await page.click("#copyLink");
    await page.waitForSelector("#linkCopied[data-link]");
    const link = await page.getAttribute("#linkCopied", "data-link");
    assert.equal(link, `${pageUrl}#days=21&sessions=1.25&minutes=30`);
    const { page: opened } = await openPage(browser, { url: link });
    assert.deepEqual([await opened.inputValue("#days"), await opened.inputValue("#sessions"),
      await opened.inputValue("#minMinutes")], ["21", "1.25", "30"]);
  });
});

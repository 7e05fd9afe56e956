// The referee's batch without a browser (batch-model.mjs): its rows, order, judgement and
// series under Node, with the real engine and the page's own worker code, against
// `vexmoor report`.
import assert from "node:assert/strict";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { before, describe, test } from "node:test";

import { Batch } from "../page/src/batch-model.mjs";
import { fileEntries, savesInFolder } from "../page/src/intake.mjs";
import { realSavesDir, scratchDir, vexmoor } from "./support.mjs";
import { fileOf, inProcessPool, openEngine, readAll, tick } from "./unit-support.mjs";

const defaults = { days: "30", sessions: "1.5", minMinutes: "30", separator: "." };
const scratch = scratchDir();
const real = ["unc-test.sav", "cotm162.SAV"];
const cotm = readFileSync(join(realSavesDir, "cotm162.SAV"));
// Eleven saves: the real ones under several names, one cut short, one that is no save,
// one that cannot be loaded (a compressed save that would expand too far).
const names = ["a.sav", "b.SAV", "cut.SAV", "c.sav", "d.SAV", "text.sav", "big.SAV", "e.sav", "f.SAV", "g.sav", "h.SAV"];
names.forEach((name, i) => {
  if (name === "cut.SAV") writeFileSync(join(scratch, name), cotm.subarray(0, 5000));
  else if (name === "text.sav") writeFileSync(join(scratch, name), "not a save\n");
  else if (name === "big.SAV") writeFileSync(join(scratch, name), Buffer.concat([Buffer.from([0, 6]), Buffer.alloc(1_200_000)]));
  else copyFileSync(join(realSavesDir, real[i % 2]), join(scratch, name));
});
const files = () => names.map((name) => fileOf(join(scratch, name)));

let engine;
before(async () => { engine = await openEngine(); });
// The workers' engine, one for every pool of these tests.
const workerEngine = openEngine();

// A batch of the files on a pool of in-process workers, read whole.
async function readBatch(entries, { judgedWith = defaults, misbehave, sort = [] } = {}) {
  const { pool, workers } = inProcessPool({ engine: workerEngine, misbehave });
  const batch = new Batch(engine, pool, { judgedWith });
  for (const column of sort) batch.sortBy(column);
  batch.add(entries);
  await readAll(batch);
  return { batch, pool, workers };
}

describe("a batch", () => {
  test("has the report's rows and CSV, in the order given, and counts them by kind", async () => {
    const { batch } = await readBatch(fileEntries(files()));
    assert.equal(batch.csv(false), vexmoor(["report", "--csv", ...names], scratch).stdout);
    assert.deepEqual(batch.rows.map((row) => row.file), names);
    const counts = Object.fromEntries(batch.counts().map(([kind, count]) => [kind, count]));
    assert.deepEqual(counts, { all: 11, green: 4, yellow: 0, red: 4, notWhole: 2, loadError: 1 });
    batch.filter = "notWhole";
    assert.deepEqual(batch.rows.filter((row) => batch.shownByFilter(row)).map((row) => row.file),
      ["cut.SAV", "text.sav"]);
  });

  test("gives a save its error row when its worker fails or breaks, and goes on with a new worker", async () => {
    const trouble = { "b.SAV": "fail", "d.SAV": "break", "f.SAV": "garble" };
    const why = { fail: "the disk went away", break: "Uncaught RangeError: out of memory",
      garble: "the worker's answer could not be passed to the page" };
    const { batch, workers } = await readBatch(fileEntries(files()), {
      misbehave: (message) => trouble[message.name] });
    // Every save has its row; those a broken worker held give its reason.
    const expected = vexmoor(["report", "--csv", ...names], scratch).stdout.split("\n");
    const lines = batch.csv(false).split("\n");
    assert.equal(lines.length, expected.length);
    batch.rows.forEach((row, i) => {
      if (trouble[row.file]) assert.equal(row.loadError, `Cannot read "${row.file}": ${why[trouble[row.file]]}`);
      if (row.loadError?.startsWith("Cannot read")) {
        assert.match(row.loadError, new RegExp(`^Cannot read "${row.file}": (${Object.values(why).join("|")})$`));
        assert.equal(`${lines[i + 1]}\n`, engine.unloadedRow(row.file, row.loadError).csv);
      } else assert.equal(lines[i + 1], expected[i + 1], row.file);
    });
    assert.equal(workers.filter((worker) => worker.terminated).length, 2, "the broken workers are ended");
    // New workers read what comes next.
    batch.add(fileEntries([fileOf(join(scratch, "a.sav"), "later.sav")]));
    await readAll(batch);
    assert.equal(batch.rows.at(-1).loadError, undefined);
    assert.ok(workers.length > 2);
  });

  for (const sort of [["turn"], ["turn", "turn"], ["file"], ["light"], ["reloads", "reloads"], ["year"],
    ["integrity"], ["players"], ["difficulty", "difficulty"]]) {
    test(`puts each new row where a full sort by ${sort.join(" twice, ")} puts it`, async () => {
      const { pool } = inProcessPool({ engine: workerEngine, size: 3 });
      const batch = new Batch(engine, pool, { judgedWith: defaults });
      batch.refereeColumns = new Set(["players", "difficulty"]);
      batch.setColumns();
      for (const column of sort) batch.sortBy(column);
      // Rows come in as the workers answer; the order takes them a few at a time.
      batch.add(fileEntries([...files(), ...files().map((file) => new File([file], `z-${file.name}`))]));
      while (batch.busy) {
        await tick(1);
        batch.placeFresh();
      }
      batch.placeFresh();
      assert.equal(batch.order.length, 22);
      const sorted = batch.rows.slice().sort((a, b) => batch.compare(a, b));
      assert.deepEqual(batch.order.map((row) => row.index), sorted.map((row) => row.index));
      // Saves that could not be loaded come last, in the order given.
      assert.deepEqual(batch.order.slice(-2).map((row) => row.file), ["big.SAV", "z-big.SAV"]);
      const column = batch.shown.find((c) => c.key === sort[0]);
      const keys = batch.order.slice(0, -2).map((row) => (column.byText ? row.report.cells[column.report]
        : row.report.sort[column.report] ?? -Infinity));
      const ascending = sort.length === 1;
      keys.slice(1).forEach((key, i) => assert.ok(ascending ? keys[i] <= key : keys[i] >= key, `${keys[i]} then ${key}`));
    });
  }

  test("is judged again after a parameter change as if read with the new parameters", async () => {
    const changed = { days: "10", sessions: "0,5", minMinutes: "45", separator: "," };
    const { batch: fresh } = await readBatch(fileEntries(files()), { judgedWith: changed });
    const { batch } = await readBatch(fileEntries(files()));
    assert.notEqual(batch.csv(false), fresh.csv(false));
    assert.equal(batch.startRejudge(changed), true);
    const seen = [];
    let slices = 0;
    // A deadline already past: one row a slice.
    while (!batch.rejudgeSlice(-Infinity, (row, previous) => seen.push([row.file, previous.csv !== row.report.csv]))) slices += 1;
    assert.equal(slices, names.length);
    assert.equal(seen.length, 10, "the rows loaded, not the one that could not be");
    assert.ok(seen.some(([, differs]) => differs));
    assert.equal(batch.rejudging, false);
    assert.equal(batch.csv(false), fresh.csv(false));

    // Parameters changed while the saves are read: the rows come judged with them.
    const { pool } = inProcessPool({ engine: workerEngine });
    const reading = new Batch(engine, pool, { judgedWith: defaults });
    reading.add(fileEntries(files()));
    reading.startRejudge(changed);
    while (!reading.rejudgeSlice(Infinity)) { /* the rows read so far */ }
    await readAll(reading);
    assert.equal(reading.csv(false), fresh.csv(false));
  });

  test("as one game: a folder is one series, the loose files one more", async () => {
    for (const folder of ["A", "B"]) mkdirSync(join(scratch, folder));
    const place = (name, from) => copyFileSync(join(realSavesDir, from), join(scratch, name));
    place("A/2.SAV", "cotm162.SAV");
    place("A/1.sav", "unc-test.sav");
    place("B/x.sav", "unc-test.sav");
    writeFileSync(join(scratch, "A/notes.txt"), "not a save\n");
    const folderFiles = (folder, list) => list.map((name) => fileOf(join(scratch, folder, name)));
    const isSave = (name) => engine.isSaveFileName(name);
    const entries = [...fileEntries([fileOf(join(scratch, "b.SAV"))]),
      ...savesInFolder("A", folderFiles("A", ["notes.txt", "2.SAV", "1.sav"]), isSave),
      ...fileEntries([fileOf(join(scratch, "a.sav"))]),
      ...savesInFolder("B", folderFiles("B", ["x.sav"]), isSave)];
    const { batch } = await readBatch(entries);
    const args = ["b.SAV", "A", "a.sav", "B"];
    assert.equal(batch.csv(true), vexmoor(["report", "--series", "--csv", ...args], scratch).stdout);
    assert.equal(batch.csv(false), vexmoor(["report", "--csv", ...args], scratch).stdout);
    assert.deepEqual(batch.series().map((part) => [part.heading.split(":")[0], part.rows.length]),
      [["Series 1", 2], ["Series 2", 2], ["Series 3", 1]]);
  });

  test("as one game in slices: the same series, judged again when the rows change meanwhile", async () => {
    const { batch } = await readBatch(fileEntries(files()));
    const rows = batch.rows.filter(Boolean);
    const steps = engine.judgeSeriesSteps(rows, defaults, "", 1);
    let step;
    let count = 0;
    for (step = steps.next(); !step.done; step = steps.next()) ++count;
    assert.ok(count >= rows.length, `${count} steps for ${rows.length} rows`);
    assert.deepEqual(step.value, engine.judgeSeries(rows, defaults));
    // A deadline already past: one step a call, null until the series are judged; a change
    // of the parameters in the middle judges them again, with the new ones.
    assert.equal(batch.seriesSlice(-Infinity), null);
    const other = { ...defaults, days: "2", sessions: "1" };
    batch.startRejudge(other);
    while (!batch.rejudgeSlice(Infinity)) { /* every row */ }
    let parts;
    while (!(parts = batch.seriesSlice(-Infinity))) { /* step by step */ }
    assert.equal(batch.csv(true), vexmoor(["report", "--series", "--csv", "--days", "2", "--sessions", "1",
      ...names], scratch).stdout);
    assert.equal(batch.series(), parts, "kept until the rows change");
  });

  test("Cancel keeps the rows read and drops the answers still due; Clear empties it", async () => {
    // The first two saves are answered; the others wait until released.
    let holding = true;
    const { pool, workers } = inProcessPool({ engine: workerEngine, size: 1,
      misbehave: (message) => (holding && !["a.sav", "b.SAV"].includes(message.name) ? "hold" : null) });
    const batch = new Batch(engine, pool, { judgedWith: defaults });
    batch.add(fileEntries(files()));
    while (batch.rows.filter(Boolean).length < 2) await tick(2);
    assert.equal(batch.busy, true);
    batch.cancel();
    assert.equal(batch.busy, false);
    holding = false;
    workers[0].release();
    while (pool.pending > 0) await tick(2);
    batch.placeFresh();
    assert.deepEqual(batch.rows.map((row) => [row.index, row.file]), [[0, "a.sav"], [1, "b.SAV"]]);
    assert.deepEqual(batch.order.map((row) => row.file), ["a.sav", "b.SAV"]);
    // More saves join after them.
    batch.add(fileEntries([fileOf(join(scratch, "a.sav"), "again.sav")]));
    await readAll(batch);
    assert.deepEqual(batch.rows.map((row) => [row.index, row.file]), [[0, "a.sav"], [1, "b.SAV"], [2, "again.sav"]]);
    batch.clear();
    assert.deepEqual([batch.rows, batch.order, batch.counts()], [[], [], []]);
  });
});

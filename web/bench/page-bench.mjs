// The page against `vexmoor report` on the same files, in one engine (VEXMOOR_ENGINE:
// chromium, firefox or webkit, through the tests' own drivers, web/tests/engines/) on the
// processors this process may use (page.sh runs it under taskset): batches of 1,000 and of
// 10,000 saves (time, the floor under it, longest gap between frames, keystroke answers,
// the peak private memory of the page's processes), "Check as one game" on the 10,000 rows
// (its longest task), and one 12 MB save, plain and compressed. Not a test: prints each
// figure beside its target, and writes them as JSON to the file VEXMOOR_BENCH_JSON names.
//   node page-bench.mjs WEB_DIR VEXMOOR SAVES_DIR PLAIN_12MB COMPRESSED_12MB
import { spawnSync } from "node:child_process";
import { linkSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { availableParallelism, tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

import { engineLabel, engineName, launchEngine } from "../tests/engines/index.mjs";
import { sampleMemory } from "./page-memory.mjs";

const [webDir, vexmoor, savesDir, plain12, compressed12] = process.argv.slice(2).map((p) => resolve(p));
const cores = availableParallelism();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The batches: links to the real saves under distinct names; in the 1,000, one in twenty
// damaged (cut short, or not a save at all).
const work = mkdtempSync(join(tmpdir(), "vexmoor-page-bench-"));
process.on("exit", () => rmSync(work, { recursive: true, force: true }));
const real = readdirSync(savesDir).filter((n) => /\.(sav|SAV)$/.test(n)).map((n) => join(savesDir, n));
function batchFolder(count, damaged) {
  const folder = join(work, `batch-${count}`);
  mkdirSync(folder);
  const names = [];
  for (let i = 0; i < count; ++i) {
    const name = `game-${String(i).padStart(5, "0")}.SAV`;
    if (damaged && i % 20 === 7) writeFileSync(join(folder, name), readFileSync(real[0]).subarray(0, 5000 + i * 10));
    else if (damaged && i % 20 === 13) writeFileSync(join(folder, name), `not a save ${i}\n`);
    else linkSync(real[i % real.length], join(folder, name));
    names.push(name);
  }
  return { folder, names, paths: names.map((n) => join(folder, n)) };
}

// The command's time: the median of runs of the whole process.
function commandMs(args, cwd, runs) {
  const times = [];
  let stdout = "";
  for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    const run = spawnSync(vexmoor, args, { cwd, encoding: "utf8", maxBuffer: 1 << 28 });
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
    if (run.status !== 0 && run.status !== 1) throw new Error(`vexmoor ${args[0]}: ${run.stderr}`);
    stdout = run.stdout;
  }
  return { ms: median(times), stdout };
}

const browser = await launchEngine();
async function openPage(url = pathToFileURL(join(webDir, "index.html")).href, ready = true) {
  const { page, context } = await browser.newPage({ locale: "en-US" });
  page.benchContext = context;
  await page.setViewportSize({ width: 1280, height: 900 });
  // A setting of the bench alone: the processors the page is told of (all the machine's,
  // as Firefox tells a page under a limit of two).
  if (ready && process.env.VEXMOOR_BENCH_TELL_PROCESSORS) {
    const told = Number(process.env.VEXMOOR_BENCH_TELL_PROCESSORS);
    await page.addInitScript(new Function(`Object.defineProperty(Navigator.prototype, "hardwareConcurrency", { get: () => ${told} });`));
  }
  await page.goto(url);
  if (ready) await page.waitForSelector("body[data-ready=true]", { timeout: 60000 });
  await framesFlow(page);
  return page;
}

// Waits (up to 10 s) until the browser draws frames steadily, ten in a row each within
// 40 ms: WebKitGTK under Xvfb composites in software and draws no frame for about a
// second after a page loads (its shaders compiled anew), whatever the page does.
async function framesFlow(page) {
  await page.evaluate(() => {
    window.framesFlow = false;
    let last = performance.now();
    let steady = 0;
    const frame = () => {
      const now = performance.now();
      steady = now - last <= 40 ? steady + 1 : 0;
      last = now;
      if (steady >= 10) window.framesFlow = true;
      else requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  for (let i = 0; i < 100 && !(await page.evaluate(() => window.framesFlow)); ++i) await sleep(100);
}

// What the page measures of itself from the choice of the files on: the time to the last
// row drawn (the CSV offered), the gaps between frames meanwhile, and for each keystroke
// the time from the key to the next frame after the page answered it.
function watchBatch() {
  const bench = { gaps: [], keys: [], done: null, handOver: 0, start: 0 };
  window.bench = bench;
  let last = null;
  // The frame gap in which the files arrive is the browser's making of the chosen files
  // before the page sees them, and then the page's: the first is told apart, the second
  // counts.
  document.getElementById("batch").addEventListener("change", () => {
    bench.start = performance.now();
    bench.handOver = bench.start - last;
    last = bench.start;
  }, { capture: true });
  // The time each frame's callbacks run (not the frame's own time stamp, which can lie
  // before an event handled just before the frame).
  const frame = () => {
    const now = performance.now();
    if (last !== null && bench.start && bench.done === null) bench.gaps.push([now - last, now - bench.start]);
    last = now;
    requestAnimationFrame(frame);
  };
  requestAnimationFrame(frame);
  document.getElementById("days").addEventListener("keydown", (event) => {
    const pressed = event.timeStamp;
    requestAnimationFrame(() => setTimeout(() => bench.keys.push(performance.now() - pressed), 0));
  }, { capture: true });
  new MutationObserver(() => {
    if (bench.start && bench.done === null && document.body.dataset.pending === "0" &&
        !document.getElementById("downloadCsv").disabled) bench.done = performance.now() - bench.start;
  }).observe(document.body, { attributes: true, subtree: true, attributeFilter: ["disabled", "data-pending"] });
}

// Keys pressed into the days field while the batch runs, one pair every 200 ms, until
// done() says so; false when the driver cannot press keys in this engine, with why.
async function typeWhile(page, done) {
  let refused = null;
  for (let i = 0; !(await done()); ++i) {
    if (!refused) {
      try {
        await page.keyboard.press(i % 2 === 0 ? "End" : "Backspace");
        await page.keyboard.press(i % 2 === 0 ? "0" : "End");
      } catch (error) {
        refused = String(error.message || error).split("\n")[0];
      }
    }
    await sleep(200);
  }
  return refused;
}

// The private memory of a page that has loaded and does nothing (over half a second).
async function idleMemory() {
  const memory = sampleMemory(engineName, process.pid);
  await sleep(500);
  return memory.stop().page;
}

// A batch on a fresh page: the page's figures, its workers and the peak memory; with
// typing, keys are pressed into a parameter meanwhile (each edit judges every row again).
async function pageBatch(batch, { typing = false, csv = false, oneGame = false } = {}) {
  const page = await openPage();
  await page.evaluate(watchBatch);
  await page.click("#days");
  const idle = await idleMemory();
  const memory = sampleMemory(engineName, process.pid);
  await page.setInputFiles("#batch", batch.paths);
  const done = () => page.evaluate(() => window.bench.done !== null);
  let refused = null;
  if (typing) refused = await typeWhile(page, done);
  else while (!(await done())) await sleep(100);
  const peak = memory.stop();
  const figures = await page.evaluate(() => ({ ...window.bench, workers: Number(document.body.dataset.workers) }));
  const result = { done: figures.done, handOver: figures.handOver, workers: figures.workers, peak, idle, refused,
    gap: figures.gaps.reduce((a, b) => (b[0] > a[0] ? b : a), [0, 0]), keys: figures.keys };
  // The CSV is the command's, once the parameters are back as the command's.
  if (csv) {
    await page.fill("#days", "30");
    await page.waitForFunction(() => !document.getElementById("downloadCsv").disabled);
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#downloadCsv")]);
    const chunks = [];
    for await (const chunk of await download.createReadStream()) chunks.push(chunk);
    result.csv = Buffer.concat(chunks).toString("utf8");
  }
  if (oneGame) result.oneGame = await checkAsOneGame(page);
  await page.benchContext.close();
  return result;
}

// "Check as one game" switched on: until the series are drawn, the longest gap between
// frames, and the longest task where the engine reports long tasks.
async function checkAsOneGame(page) {
  await page.evaluate(() => {
    const seen = { gap: 0, longTask: null, start: performance.now(), done: null };
    window.oneGame = seen;
    if (PerformanceObserver.supportedEntryTypes?.includes("longtask")) {
      seen.longTask = 0;
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) seen.longTask = Math.max(seen.longTask, entry.duration);
      }).observe({ type: "longtask" });
    }
    let last = performance.now();
    const frame = () => {
      const now = performance.now();
      if (seen.done === null) seen.gap = Math.max(seen.gap, now - last);
      last = now;
      if (seen.done === null && document.body.dataset.pending === "0" &&
          document.querySelector("#table tbody tr.series-heading")) seen.done = now - seen.start;
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
  });
  await page.click("#oneGame");
  for (let i = 0; i < 600 && !(await page.evaluate(() => window.oneGame.done !== null)); ++i) await sleep(100);
  await sleep(300);
  return page.evaluate(() => window.oneGame);
}

// The floor: a bare page of the same engine (from disk, as the page is) that only reads
// the same files' bytes into as many workers as the page's pool, nothing analysed (the
// median of runs). Where the browser lets a worker not read a file (WebKit, from disk), the
// bare page reads it and hands the bytes over, as the page must.
const barePage = join(work, "bare.html");
writeFileSync(barePage, "<!doctype html><meta charset=utf-8><title>bare</title><input type=file multiple id=files>");
let floorMemory = null;  // the bare page's, idle
async function floorMs(paths, workers, runs) {
  const page = await openPage(pathToFileURL(barePage).href, false);
  floorMemory ??= await idleMemory();
  await page.setInputFiles("#files", paths);
  const times = [];
  for (let run = 0; run < runs; ++run) {
    await page.evaluate(({ workers }) => {
      const files = [...document.getElementById("files").files];
      const source = `onmessage = async (e) => {
        if (e.data.bytes) { postMessage(e.data.bytes.byteLength); return; }
        try { postMessage((await e.data.file.arrayBuffer()).byteLength); }
        catch (error) { postMessage({ unreadable: true }); }
      };`;
      const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
      const pool = Array.from({ length: workers }, () => new Worker(url));
      const read = (worker, file) => new Promise((resolve) => {
        worker.onmessage = async (e) => {
          if (!e.data.unreadable) return resolve();
          const bytes = await file.arrayBuffer();
          worker.postMessage({ bytes }, [bytes]);
        };
        worker.postMessage({ file });
      });
      window.floor = null;
      const start = performance.now();
      let next = 0;
      Promise.all(pool.map(async (worker) => {
        while (next < files.length) await read(worker, files[next++]);
      })).then(() => {
        window.floor = performance.now() - start;
        for (const worker of pool) worker.terminate();
      });
    }, { workers });
    let ms = null;
    while ((ms = await page.evaluate(() => window.floor)) === null) await sleep(50);
    times.push(ms);
  }
  await page.benchContext.close();
  return median(times);
}

// One 12 MB save on a warmed page: the choice to the next frame after it is shown.
async function pageShowMs(file, runs) {
  const page = await openPage();
  await page.evaluate(() => {
    window.shown = [];
    document.getElementById("file").addEventListener("change", () => { window.chosenAt = performance.now(); }, { capture: true });
    new MutationObserver(() => {
      requestAnimationFrame(() => setTimeout(() => window.shown.push(performance.now() - window.chosenAt), 0));
    }).observe(document.body, { attributes: true, attributeFilter: ["data-shown"] });
  });
  for (let i = 0; i < runs + 1; ++i) {
    await page.setInputFiles("#file", file);
    while ((await page.evaluate(() => window.shown.length)) <= i) await sleep(20);
  }
  const times = (await page.evaluate(() => window.shown)).slice(1);  // the first warms
  await page.benchContext.close();
  return median(times);
}

// --- the runs -----------------------------------------------------------------------------

const told = process.env.VEXMOOR_BENCH_TELL_PROCESSORS;
const figures = { engine: engineName, label: engineLabel, cores, told, batches: [], single: [] };
// The batch's time, frames and memory are those of a run left alone; the keystrokes are
// those of a second run, typed into.
const counts = (process.env.VEXMOOR_BENCH_COUNTS || "1000 10000").split(" ").map(Number);
for (const count of counts) {
  const batch = batchFolder(count, count <= 1000);
  const command = commandMs(["report", "--csv", "--jobs", String(cores), ...batch.names], batch.folder, 3);
  const run = await pageBatch(batch, { csv: count <= 1000, oneGame: count >= 10000 });
  const typed = await pageBatch(batch, { typing: true });
  const floor = await floorMs(batch.paths, run.workers, count <= 1000 ? 3 : 1);
  figures.batches.push({ count, command: command.ms, floor, ...run,
    csvSame: run.csv === undefined ? undefined : run.csv === command.stdout, csv: undefined,
    keys: typed.keys, refused: typed.refused, typed: { done: typed.done, gap: typed.gap, peak: typed.peak } });
  rmSync(batch.folder, { recursive: true, force: true });
}
// The 1,000 saves in one zip archive, deflated by Info-ZIP's zip as a player's archiver
// makes them: the page lists the archive and reads each save's own bytes. No target.
if (counts.includes(1000)) {
  const batch = batchFolder(1000, true);
  const zipped = spawnSync("zip", ["-q", "-X", "saves.zip", ...batch.names], { cwd: batch.folder, encoding: "utf8" });
  if (zipped.status !== 0) throw new Error(`zip: ${zipped.stderr}`);
  const archive = join(batch.folder, "saves.zip");
  const command = commandMs(["report", "--csv", "--jobs", String(cores), "saves.zip"], batch.folder, 3);
  const run = await pageBatch({ paths: [archive] }, { csv: true });
  figures.zip = { command: command.ms, done: run.done, peak: run.peak, size: readFileSync(archive).length,
    csvSame: run.csv === command.stdout };
  rmSync(batch.folder, { recursive: true, force: true });
}
for (const [what, file] of [["plain", plain12], ["compressed", compressed12]]) {
  const command = commandMs(["report", "--csv", basename(file)], dirname(file), 7).ms;
  figures.single.push({ what, size: readFileSync(file).length, page: await pageShowMs(file, 7), command,
    floor: await floorMs([file], 1, 7) });
}
await browser.close();
figures.bareMemory = floorMemory;
if (process.env.VEXMOOR_BENCH_JSON) writeFileSync(process.env.VEXMOOR_BENCH_JSON, JSON.stringify(figures));

// --- the figures ----------------------------------------------------------------------------

const floorTarget = engineName === "webkit" ? 1.5 : 1.3;
const mb = (bytes) => (bytes / 1e6).toFixed(0);
const ms = (t) => `${t.toFixed(0)} ms`;
const line = (what, figure, target, ok) =>
  console.log(`${what.padEnd(50)} ${figure.padEnd(34)} ${target ? `target ${target}${ok ? "" : "  (missed)"}` : ""}`);
console.log(`== the page against vexmoor report, ${engineLabel}, ${cores} processors` +
  (told ? `, the page told of ${told}` : ""));
console.log(`private memory of a bare page of this engine, idle: ${mb(floorMemory)} MB`);
for (const b of figures.batches) {
  console.log(`${b.count.toLocaleString("en")} saves, ${b.workers} workers:`);
  line("  page / its floor", `${ms(b.done)} / ${ms(b.floor)} = ${(b.done / b.floor).toFixed(2)}x`,
    `at most ${floorTarget}x`, b.done <= floorTarget * b.floor);
  line(`  report --csv --jobs ${cores}`, `${ms(b.command)} (page ${(b.done / b.command).toFixed(1)}x, ` +
    `floor ${(b.floor / b.command).toFixed(1)}x)`);
  line("  longest gap between frames", `${ms(b.gap[0])} (ending ${ms(b.gap[1])} in)`, "at most 100 ms", b.gap[0] <= 100);
  console.log(`    (before it the browser took ${ms(b.handOver)} to make the chosen files, before the page saw them)`);
  line(`  peak private memory: ${b.peak.what}`, `${mb(b.peak.page)} MB (idle before: ${mb(b.idle)} MB)`,
    "under 200 MB", b.peak.page < 200e6);
  if (engineName === "webkit") console.log(`    (WebKitWebProcess alone: ${mb(b.peak.webProcess)} MB)`);
  console.log(`  typed into (a parameter edited every 200 ms, each edit judging every row again): ${ms(b.typed.done)}`);
  if (b.refused) line("    keystroke to next frame", "not measured", "");
  if (b.refused) console.log(`      (the driver cannot press keys here: ${b.refused})`);
  else line(`    keystroke to next frame (median of ${b.keys.length})`, `${ms(median(b.keys))} (longest ${ms(Math.max(...b.keys))})`,
    "at most 50 ms", median(b.keys) <= 50);
  line("    longest gap between frames", ms(b.typed.gap[0]), "at most 100 ms", b.typed.gap[0] <= 100);
  line("    peak private memory", `${mb(b.typed.peak.page)} MB`, "under 200 MB", b.typed.peak.page < 200e6);
  if (b.csvSame !== undefined) line("  CSV the same as the command's", b.csvSame ? "yes" : "NO", "yes", b.csvSame);
  if (b.oneGame) {
    const { done, gap, longTask } = b.oneGame;
    line("  Check as one game: longest gap between frames", `${ms(gap)} (drawn in ${done === null ? "-" : ms(done)})`,
      "at most 100 ms", gap <= 100);
    if (longTask !== null) line("  Check as one game: longest task (long-task API)", ms(longTask), "at most 100 ms", longTask <= 100);
    else console.log("    (this engine reports no long tasks: the frame gap stands for the longest task)");
  }
}
if (figures.zip) {
  const z = figures.zip;
  console.log(`the same 1,000 saves in one zip archive (${mb(z.size)} MB; no target):`);
  line(`  page / report --csv --jobs ${cores}`, `${ms(z.done)} / ${ms(z.command)} = ${(z.done / z.command).toFixed(2)}x`);
  line("  peak private memory", `${mb(z.peak.page)} MB`);
  line("  CSV the same as the command's", z.csvSame ? "yes" : "NO", "yes", z.csvSame);
}
for (const s of figures.single) {
  line(`one 12 MB save (${s.what}, ${mb(s.size)} MB file): page / report`, `${ms(s.page)} / ${ms(s.command)} = ` +
    `${(s.page / s.command).toFixed(2)}x`, "at most 2x", s.page <= 2 * s.command);
  console.log(`    (its floor, read alone in a worker: ${ms(s.floor)})`);
}

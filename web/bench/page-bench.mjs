// The page against `vexmoor report` on the same files, in headless Chromium: a batch of
// 1,000 saves (time, longest gap between frames, keystroke answers, the page process's peak
// memory), the same saves in one zip archive, and one 12 MB save, plain and compressed, on
// a warmed page. Not a test: prints each figure beside its target.
//   node page-bench.mjs WEB_DIR VEXMOOR SAVES_DIR PLAIN_12MB COMPRESSED_12MB
import { spawnSync } from "node:child_process";
import { linkSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { basename, dirname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");
const [webDir, vexmoor, savesDir, plain12, compressed12] = process.argv.slice(2).map((p) => resolve(p));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// 1,000 saves: links to the real saves under distinct names, and one in twenty damaged
// (cut short, or not a save at all).
const work = mkdtempSync(join(tmpdir(), "vexmoor-page-bench-"));
process.on("exit", () => rmSync(work, { recursive: true, force: true }));
const real = readdirSync(savesDir).filter((n) => /\.(sav|SAV)$/.test(n)).map((n) => join(savesDir, n));
const names = [];
for (let i = 0; i < 1000; ++i) {
  const name = `game-${String(i).padStart(4, "0")}.SAV`;
  if (i % 20 === 7) writeFileSync(join(work, name), readFileSync(real[0]).subarray(0, 5000 + i * 10));
  else if (i % 20 === 13) writeFileSync(join(work, name), `not a save ${i}\n`);
  else linkSync(real[i % real.length], join(work, name));
  names.push(name);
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

// The memory of the page's renderer process, sampled until stopped: the peaks of its
// private memory (anonymous and shared pages, what Chrome's task manager shows as a tab's
// memory footprint) and of its whole resident set, which also counts some 110 MB of the
// browser's own program text that every Chromium process shares.
function sampleRenderers(marker) {
  const pids = () => readdirSync("/proc").filter((p) => /^\d+$/.test(p));
  const cmdline = (pid) => { try { return readFileSync(`/proc/${pid}/cmdline`, "utf8"); } catch { return ""; } };
  const parent = (pid) => { try { return readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ")[1]; } catch { return ""; } };
  const status = (pid) => { try { return readFileSync(`/proc/${pid}/status`, "utf8"); } catch { return ""; } };
  const kb = (text, key) => Number((new RegExp(`${key}:\\s+(\\d+)`).exec(text) || [0, 0])[1]) * 1024;
  const browserPid = pids().find((p) => cmdline(p).includes(marker) && !cmdline(p).includes("--type="));
  const peak = { private: 0, resident: 0 };
  const timer = setInterval(() => {
    for (const pid of pids()) {
      if (!cmdline(pid).includes("--type=renderer")) continue;
      let up = parent(pid);
      while (up && up !== "0" && up !== "1" && up !== browserPid) up = parent(up);
      if (up !== browserPid) continue;
      const text = status(pid);
      peak.private = Math.max(peak.private, kb(text, "RssAnon") + kb(text, "RssShmem"));
      peak.resident = Math.max(peak.resident, kb(text, "VmRSS"));
    }
  }, 50);
  return { stop() { clearInterval(timer); return peak; } };
}

const marker = `--vexmoor-bench=${process.pid}`;
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run", marker],
});
const pageUrl = pathToFileURL(join(webDir, "index.html")).href;

async function openPage() {
  const page = await (await browser.newContext({ viewport: { width: 1280, height: 900 } })).newPage();
  await page.goto(pageUrl);
  await page.waitForSelector("body[data-ready=true]", { timeout: 30000 });
  return page;
}

// The CSV the page offers, as text.
async function offeredCsv(page) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#downloadCsv")]);
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  return Buffer.concat(chunks).toString("utf8");
}

// --- a batch of 1,000 saves ------------------------------------------------------------

const command = commandMs(["report", "--csv", "--jobs", "2", ...names], work, 3);
const page = await openPage();
const memory = sampleRenderers(marker);
// In the page: the time from the choice to the last row drawn (the CSV offered), the gaps
// between frames meanwhile, and for each keystroke the time from the key to the next frame
// after the page answered it.
await page.evaluate(() => {
  const bench = { gaps: [], keys: [], done: null, handOver: 0 };
  window.bench = bench;
  let last = null;
  // The frame gap in which the files arrive is the browser's making of 1,000 files before
  // the page sees them, and then the page's: the first is told apart, the second counts.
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
  bench.finished = new Promise((resolve) => {
    new MutationObserver(() => {
      if (bench.start && document.body.dataset.pending === "0" && !document.getElementById("downloadCsv").disabled && bench.done === null) {
        bench.done = performance.now() - bench.start;
        resolve();
      }
    }).observe(document.body, { attributes: true, subtree: true, attributeFilter: ["disabled", "data-pending"] });
  });
});
await page.click("#days");
await page.setInputFiles("#batch", names.map((n) => join(work, n)));
let typing = true;
const typist = (async () => {
  for (let i = 0; typing; ++i) {
    await page.keyboard.press(i % 2 === 0 ? "End" : "Backspace");
    await page.keyboard.press(i % 2 === 0 ? "0" : "End");
    await new Promise((r) => setTimeout(r, 200));
  }
})();
await page.evaluate(() => window.bench.finished);
typing = false;
await typist;
const batch = await page.evaluate(() => ({ done: window.bench.done, gaps: window.bench.gaps, keys: window.bench.keys, handOver: window.bench.handOver }));
const peak = memory.stop();
// The CSV is the command's, once the parameters are back as the command's.
await page.fill("#days", "30");
const csvSame = (await offeredCsv(page)) === command.stdout;

// --- the same 1,000 saves in one zip archive ---------------------------------------------

// Deflated by Info-ZIP's zip, as a player's archiver makes them: the page lists the archive
// and reads each save's own bytes. The time from the choice to the last row drawn.
const zipped = spawnSync("zip", ["-q", "-X", "saves.zip", ...names], { cwd: work, encoding: "utf8" });
if (zipped.status !== 0) throw new Error(`zip: ${zipped.stderr}`);
const zipCommand = commandMs(["report", "--csv", "--jobs", "2", "saves.zip"], work, 3);
const zipPage = await openPage();
const zipMemory = sampleRenderers(marker);
await zipPage.evaluate(() => {
  window.zipDone = new Promise((resolve) => {
    document.getElementById("batch").addEventListener("change", () => {
      const start = performance.now();
      const observer = new MutationObserver(() => {
        if (document.body.dataset.pending === "0" && !document.getElementById("downloadCsv").disabled) {
          observer.disconnect();
          resolve(performance.now() - start);
        }
      });
      observer.observe(document.body, { attributes: true, subtree: true, attributeFilter: ["disabled", "data-pending"] });
    }, { capture: true, once: true });
  });
});
await zipPage.setInputFiles("#batch", join(work, "saves.zip"));
const zipBatch = { done: await zipPage.evaluate(() => window.zipDone), peak: zipMemory.stop(),
  size: readFileSync(join(work, "saves.zip")).length };
zipBatch.csvSame = (await offeredCsv(zipPage)) === zipCommand.stdout;
await zipPage.close();

// --- one 12 MB save, on a warmed page --------------------------------------------------

async function pageShowMs(file, runs) {
  const times = [];
  await page.evaluate(() => {
    window.shownAt = () => new Promise((resolve) => {
      const before = document.body.dataset.shown;
      new MutationObserver((_, observer) => {
        if (document.body.dataset.shown !== before) {
          observer.disconnect();
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0));
        }
      }).observe(document.body, { attributes: true, attributeFilter: ["data-shown"] });
    });
    document.getElementById("file").addEventListener("change", () => { window.chosenAt = performance.now(); }, { capture: true });
  });
  for (let i = 0; i < runs + 1; ++i) {
    const shown = page.evaluate(() => window.shownAt());
    await page.setInputFiles("#file", file);
    const at = await shown;
    if (i > 0) times.push(at - (await page.evaluate(() => window.chosenAt)));  // the first warms
  }
  return median(times);
}
const single = [];
for (const [what, file] of [["plain", plain12], ["compressed", compressed12]]) {
  const commandTime = commandMs(["report", "--csv", basename(file)], dirname(file), 7).ms;
  single.push({ what, size: readFileSync(file).length, page: await pageShowMs(file, 7), command: commandTime,
    read: await readOnlyMs([file], 1, 7) });
}

// --- what the browser's reading of the files costs alone --------------------------------

// The time a page takes only to read the files' bytes in as many workers as the page's
// pool (the median of runs): the floor under the page's figures that no page can go below.
async function readOnlyMs(paths, workers, runs) {
  const reader = await openPage();
  await reader.evaluate(() => {
    const input = Object.assign(document.createElement("input"), { type: "file", multiple: true, id: "readOnly" });
    document.body.append(input);
  });
  await reader.setInputFiles("#readOnly", paths);
  const times = await reader.evaluate(async ({ workers, runs }) => {
    const files = [...document.getElementById("readOnly").files];
    const source = "onmessage = async (e) => postMessage((await e.data.arrayBuffer()).byteLength);";
    const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    const pool = Array.from({ length: workers }, () => new Worker(url));
    const read = (worker, file) => new Promise((resolve) => {
      worker.onmessage = resolve;
      worker.postMessage(file);
    });
    const runTimes = [];
    for (let run = 0; run < runs; ++run) {
      const start = performance.now();
      let next = 0;
      await Promise.all(pool.map(async (worker) => {
        while (next < files.length) await read(worker, files[next++]);
      }));
      runTimes.push(performance.now() - start);
    }
    return runTimes;
  }, { workers, runs });
  await reader.close();
  return median(times);
}
const poolSize = await page.evaluate(() => Math.max(1, Math.min(navigator.hardwareConcurrency || 2, 8)));
const batchRead = await readOnlyMs(names.map((n) => join(work, n)), poolSize, 3);
await browser.close();

// --- the figures ------------------------------------------------------------------------

const mb = (bytes) => (bytes / 1e6).toFixed(0);
const ms = (t) => `${t.toFixed(0)} ms`;
const line = (what, figure, target, ok) => console.log(`${what.padEnd(52)} ${figure.padEnd(28)} target ${target}${ok ? "" : "  (missed)"}`);
console.log("== the page against vexmoor report (headless Chromium)");
line("1,000 saves: page / report --csv --jobs 2", `${ms(batch.done)} / ${ms(command.ms)} = ${(batch.done / command.ms).toFixed(2)}x`, "at most 3x", batch.done <= 3 * command.ms);
const [longestGap, gapAt] = batch.gaps.reduce((a, b) => (b[0] > a[0] ? b : a), [0, 0]);
line("  longest gap between frames during the batch", `${ms(longestGap)} (ending ${ms(gapAt)} in)`, "at most 100 ms", longestGap <= 100);
console.log(`    (before it the browser took ${ms(batch.handOver)} to make the 1,000 chosen files, before the page saw them)`);
const keyMedian = median(batch.keys);
line(`  keystroke to next frame (median of ${batch.keys.length})`, `${ms(keyMedian)} (longest ${ms(Math.max(...batch.keys))})`, "at most 50 ms", keyMedian <= 50);
line("  page process's peak private memory", `${mb(peak.private)} MB (resident ${mb(peak.resident)} MB)`, "under 200 MB", peak.private < 200e6);
line("  CSV the same as the command's", csvSame ? "yes" : "NO", "yes", csvSame);
for (const s of single) {
  line(`one 12 MB save (${s.what}, ${mb(s.size)} MB file): page / report --csv`, `${ms(s.page)} / ${ms(s.command)} = ${(s.page / s.command).toFixed(2)}x`, "at most 2x", s.page <= 2 * s.command);
}
console.log("== the same 1,000 saves in one zip archive (no targets; deflated by zip, each save's bytes read alone)");
console.log(`page / report --csv --jobs 2 (${mb(zipBatch.size)} MB): ${ms(zipBatch.done)} / ${ms(zipCommand.ms)} = ${(zipBatch.done / zipCommand.ms).toFixed(2)}x`);
console.log(`  page process's peak private memory: ${mb(zipBatch.peak.private)} MB (resident ${mb(zipBatch.peak.resident)} MB)`);
line("  CSV the same as the command's", zipBatch.csvSame ? "yes" : "NO", "yes", zipBatch.csvSame);
console.log("== the browser's reading of the same files alone, in workers, nothing analysed");
console.log(`1,000 saves in ${poolSize} workers: ${ms(batchRead)} = ${(batchRead / command.ms).toFixed(2)}x the command's whole run`);
for (const s of single) console.log(`one 12 MB save (${s.what}): ${ms(s.read)} = ${(s.read / s.command).toFixed(2)}x the command's whole run`);

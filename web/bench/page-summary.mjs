// The figures of the page's benchmark runs (page-bench.mjs's JSON files) in one table:
// engine by processors by figure, each beside its target.
//   node page-summary.mjs RUN.json...
import { readFileSync } from "node:fs";

const runs = process.argv.slice(2).map((file) => JSON.parse(readFileSync(file, "utf8")));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const ms = (t) => (t === null || t === undefined ? "-" : `${Math.round(t)} ms`);
const mb = (bytes) => `${Math.round(bytes / 1e6)} MB`;
const rows = [];
for (const run of runs) {
  const floorTarget = run.engine === "webkit" ? 1.5 : 1.3;
  for (const b of run.batches) {
    const missed = (ok) => (ok ? "" : " (missed)");
    const ratio = b.done / b.floor;
    const keys = b.refused ? "driver cannot press keys" : `${ms(median(b.keys))}${missed(median(b.keys) <= 50)}`;
    const oneGame = b.oneGame ? `${ms(b.oneGame.longTask ?? b.oneGame.gap)}${b.oneGame.longTask === null ? " (gap)" : ""}` +
      missed((b.oneGame.longTask ?? b.oneGame.gap) <= 100) : "";
    rows.push([run.told ? `${run.engine} (told ${run.told} processors)` : run.engine, String(run.cores), b.count.toLocaleString("en"), String(b.workers), ms(b.done), ms(b.floor),
      `${ratio.toFixed(2)}x / ${floorTarget}x${missed(ratio <= floorTarget)}`, ms(b.command),
      `${ms(b.gap[0])}${missed(b.gap[0] <= 100)}`, keys,
      `${mb(b.peak.page)}${missed(b.peak.page < 200e6)} (idle ${mb(b.idle)}, bare page ${mb(run.bareMemory)})`, oneGame]);
  }
}
const heading = ["engine", "cores", "saves", "workers", "page", "floor", "page/floor (target)", "command",
  "longest frame gap (100 ms)", "keystroke (50 ms)", "peak private memory (200 MB)", "Check as one game: longest task (100 ms)"];
console.log("== the page in every engine: summary");
console.log(`| ${heading.join(" | ")} |`);
console.log(`|${heading.map(() => "---").join("|")}|`);
for (const row of rows) console.log(`| ${row.join(" | ")} |`);

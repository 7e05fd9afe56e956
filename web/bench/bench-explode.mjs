// The WebAssembly side of the decoder benchmark: decodes a stream RUNS times with the
// engine of a built page and prints the median, fastest and first times in milliseconds,
// the decoded size and a checksum of it, in the form explode_stream prints them. The first
// decode of a fresh engine also compiles the decoder, as a page's first save does.
//   node bench-explode.mjs WEB_DIR STREAM RUNS
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { performance } from "node:perf_hooks";

import { openVexmoorEngine } from "../page/src/engine-api.mjs";

const require = createRequire(import.meta.url);
const [webDir, streamPath, runsText] = process.argv.slice(2);
const createVexmoorEngine = require(resolve(webDir, "vexmoor-engine.js"));

const engine = await openVexmoorEngine(createVexmoorEngine);
const { module } = engine;
const stream = readFileSync(streamPath);
const outCap = 12_000_000;
const inPlace = module._malloc(stream.length);
const outPlace = module._malloc(outCap);
module.HEAPU8.set(stream, inPlace);

const times = [];
let size = 0;
for (let i = 0; i < Math.max(1, Number(runsText)); ++i) {
  const start = performance.now();
  size = engine.decompress(inPlace, stream.length, outPlace, outCap);
  times.push(performance.now() - start);
}
const first = times[0];
times.sort((a, b) => a - b);

let hash = 2166136261;
for (const byte of module.HEAPU8.subarray(outPlace, outPlace + size)) {
  hash = Math.imul(hash ^ byte, 16777619) >>> 0;
}
const ms = (time) => time.toFixed(3);
const median = times[Math.floor(times.length / 2)];
console.log(`${ms(median)} ${ms(times[0])} ${ms(first)} ${size} ${hash.toString(16).padStart(8, "0")}`);

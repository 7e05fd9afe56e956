// The WebAssembly side of the decoder benchmark: decodes a stream RUNS times with the
// engine of a built page and prints the median time in milliseconds, the decoded size and
// a checksum of it, in the form explode_stream prints them.
//   node bench-explode.mjs WEB_DIR STREAM RUNS
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { performance } from "node:perf_hooks";

const require = createRequire(import.meta.url);
const [webDir, streamPath, runsText] = process.argv.slice(2);
const createVexmoorEngine = require(join(webDir, "vexmoor-engine.js"));
const { openVexmoorEngine } = require("../page/engine-api.js");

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
times.sort((a, b) => a - b);

let hash = 2166136261;
for (const byte of module.HEAPU8.subarray(outPlace, outPlace + size)) {
  hash = Math.imul(hash ^ byte, 16777619) >>> 0;
}
console.log(`${times[Math.floor(times.length / 2)].toFixed(3)} ${size} ${hash.toString(16).padStart(8, "0")}`);

// What the unit tests of the page's modules share: the real engine of the built page
// under Node, and workers that run the page's worker code in this process.
import { readFileSync, statSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, join } from "node:path";

import { openVexmoorEngine } from "../page/src/engine-api.mjs";
import { EnginePool } from "../page/src/engine-pool.mjs";
import { answering } from "../page/src/worker-answers.mjs";
import { webDir } from "./support.mjs";

const require = createRequire(import.meta.url);
const createVexmoorEngine = require(join(webDir, "vexmoor-engine.js"));

export const openEngine = () => openVexmoorEngine(createVexmoorEngine);

// A file on disk as the browser hands it over (its time in whole milliseconds).
export function fileOf(path, name = basename(path)) {
  return new File([readFileSync(path)], name, { lastModified: Math.trunc(statSync(path).mtimeMs) });
}

// A worker of the page run in this process on the engine given (a promise of one, shared
// by the workers of a pool: each uses it only between two awaits); its answers come a
// task later, as a worker's messages do. misbehave(message) may answer instead: "fail"
// answers "failed", "break" fires an error event, "garble" a messageerror event, "hold"
// keeps the answer until release() (true: it is answered).
export class InProcessWorker {
  onmessage = null;
  onerror = null;
  onmessageerror = null;
  terminated = false;
  held = [];
  #answer;
  #misbehave;

  constructor(engine, misbehave = () => null) {
    this.#misbehave = misbehave;
    this.#answer = answering(engine, (message) => this.#send(message));
  }

  postMessage(message) {
    const trouble = this.#misbehave(message);
    if (trouble === "fail") this.#later(() => this.onmessage?.({ data: { id: message.id, kind: "failed", message: "the disk went away" } }));
    else if (trouble === "break") this.#later(() => this.onerror?.({ message: "Uncaught RangeError: out of memory" }));
    else if (trouble === "garble") this.#later(() => this.onmessageerror?.({}));
    else if (trouble === "hold") this.held.push(() => this.#answer(message));
    else this.#answer(message);
  }

  release() {
    for (const answer of this.held.splice(0)) answer();
  }

  terminate() {
    this.terminated = true;
  }

  #send(message) {
    this.#later(() => this.onmessage?.({ data: message }));
  }

  #later(deliver) {
    setTimeout(() => { if (!this.terminated) deliver(); }, 0);
  }
}

// A pool of in-process workers over one engine (a promise of it); workers lists every one
// it started.
export function inProcessPool({ engine, size = 2, separator = ".", misbehave } = {}) {
  const workers = [];
  const pool = new EnginePool({ separator, size, startWorker: () => {
    const worker = new InProcessWorker(engine, misbehave);
    workers.push(worker);
    return worker;
  } });
  return { pool, workers };
}

export const tick = (ms = 0) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits for every answer of the batch, then puts its rows in the order.
export async function readAll(batch) {
  while (batch.busy) await tick(2);
  batch.placeFresh();
}

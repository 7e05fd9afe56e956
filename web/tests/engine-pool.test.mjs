// The page's engine pool (engine-pool.mjs) with workers that only record what they are
// asked, so that each answer, failure and breakdown comes when the test says.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { EnginePool } from "../page/src/engine-pool.mjs";
import { inProcessPool, fileOf, openEngine, tick } from "./unit-support.mjs";
import { realSavesDir } from "./support.mjs";

class ScriptedWorker {
  messages = [];
  transfers = [];
  terminated = false;
  postMessage(message, transfer = []) { this.messages.push(message); this.transfers.push(transfer); }
  terminate() { this.terminated = true; }
  answer(message, kind = "read") { this.onmessage({ data: { id: message.id, kind, message: "the disk went away" } }); }
}

function scriptedPool(size = 2, stallTimeout = Infinity) {
  const workers = [];
  const changes = [];
  const pool = new EnginePool({ size, separator: ",", stallTimeout, onChange: () => changes.push(pool.pending),
    startWorker: () => workers.at(workers.push(new ScriptedWorker()) - 1) });
  return { pool, workers, changes };
}

const save = (name, size = 100_000) => ({ name, size });
const read = (pool, file, signal) => pool.read(file, () => ({ kind: "read", file, name: file.name }), { signal });
// How each promise settled: "answered", the rejection's message, or "pending".
const outcomes = async (promises) => {
  const seen = promises.map(() => "pending");
  promises.forEach((p, i) => p.then(() => { seen[i] = "answered"; }, (e) => { seen[i] = e.message; }));
  await tick();
  return seen;
};

test("each worker has up to six saves and 32 MB of them (one whatever its size); the rest wait their turn", async () => {
  const { pool, workers } = scriptedPool(2);
  const files = [save("huge", 40 << 20), ...Array.from({ length: 12 }, (_, i) => save(`s${i}`, 5 << 20))];
  const promises = files.map((file) => read(pool, file));
  assert.deepEqual(workers.map((w) => w.messages.map((m) => m.name)),
    [["huge"], ["s0", "s1", "s2", "s3", "s4", "s5"]]);
  assert.deepEqual(workers[1].messages[0], { kind: "read", file: files[1], name: "s0", id: 2, separator: "," });
  assert.equal(pool.pending, 7);
  workers[0].answer(workers[0].messages[0]);
  // The freed worker takes the next six (30 MB).
  assert.deepEqual(workers[0].messages.slice(1).map((m) => m.name), ["s6", "s7", "s8", "s9", "s10", "s11"]);
  assert.deepEqual((await outcomes(promises)).slice(0, 2), ["answered", "pending"]);
});

test("an aborted request is rejected at once, queued or held; its worker's answer is dropped", async () => {
  const { pool, workers, changes } = scriptedPool(1);
  const batch = new AbortController();
  const promises = Array.from({ length: 8 }, (_, i) => read(pool, save(`s${i}`), batch.signal));
  const other = read(pool, save("other"));
  batch.abort();
  assert.deepEqual(await outcomes([...promises, other]), [...Array(8).fill("This operation was aborted"), "pending"]);
  // The worker still reads the six it has: they hold its room until it answers.
  assert.equal(pool.pending, 6);
  for (const message of workers[0].messages.slice(0, 6)) workers[0].answer(message);
  assert.deepEqual(workers[0].messages.map((m) => m.name), ["s0", "s1", "s2", "s3", "s4", "s5", "other"]);
  assert.equal(pool.pending, 1);
  await tick();
  assert.equal(changes.at(-1), 1, "told after the answers");
  // A request made with a signal already aborted never reaches a worker.
  await assert.rejects(read(pool, save("late"), batch.signal), { name: "AbortError" });
  assert.equal(workers[0].messages.length, 7);
});

test("a worker's failed answer rejects its request with the worker's message", async () => {
  const { pool, workers } = scriptedPool(1);
  const promise = read(pool, save("s"));
  workers[0].answer(workers[0].messages[0], "failed");
  await assert.rejects(promise, { message: "the disk went away" });
  assert.equal(pool.pending, 0);
});

for (const [what, breakIt, message] of [
  ["an error event", (w) => w.onerror({ message: "Uncaught Error: boom", preventDefault() {} }), "Uncaught Error: boom"],
  ["an error event without a message", (w) => w.onerror({}), "the page's worker stopped"],
  ["a messageerror event", (w) => w.onmessageerror({}), "the worker's answer could not be passed to the page"],
]) {
  test(`${what} ends the worker, rejects all it held, and a new worker takes the next saves`, async () => {
    const { pool, workers } = scriptedPool(1);
    const promises = Array.from({ length: 8 }, (_, i) => read(pool, save(`s${i}`)));
    breakIt(workers[0]);
    assert.equal(workers[0].terminated, true);
    assert.deepEqual(await outcomes(promises), [...Array(6).fill(message), "pending", "pending"]);
    assert.deepEqual(workers[1].messages.map((m) => m.name), ["s6", "s7"]);
    // A late answer of the ended worker changes nothing.
    workers[0].onmessage?.({ data: { id: 1, kind: "read" } });
    assert.equal(pool.pending, 2);
  });
}

test("single saves have a worker of their own, started with the first, and replaced when it breaks", async () => {
  const { pool, workers } = scriptedPool(1);
  const pooled = read(pool, save("batch"));
  assert.equal(workers.length, 1);
  const file = save("one");
  const loaded = pool.load({ kind: "load", file, name: "one", image: true });
  assert.equal(workers.length, 2);
  assert.deepEqual(workers[1].messages, [{ kind: "load", file, name: "one", image: true, id: 2, separator: "," }]);
  workers[1].onerror({ message: "gone" });
  await assert.rejects(loaded, { message: "gone" });
  const again = pool.load({ kind: "load", file, name: "one" });
  assert.equal(workers.length, 3);
  workers[2].answer(workers[2].messages[0], "loaded");
  assert.equal((await again).kind, "loaded");
  assert.deepEqual(await outcomes([pooled]), ["pending"]);
});

test("a worker that answers nothing within the time-out is ended; the read it is stuck on is tried once more, then rejected", async (t) => {
  t.mock.timers.enable({ apis: ["setTimeout"] });
  const { pool, workers } = scriptedPool(1, 30_000);
  const promises = ["stuck", "next", "queued"].map((name) => read(pool, save(name, 20 << 20)));
  promises.push(pool.load({ kind: "load", file: save("alone"), name: "alone" }));
  const seen = promises.map(() => "pending");
  promises.forEach((p, i) => p.then(() => { seen[i] = "answered"; }, (e) => { seen[i] = e.message; }));
  const wait = async (ms) => {
    t.mock.timers.tick(ms);
    for (let i = 0; i < 5; ++i) await Promise.resolve();
  };
  const names = (w) => w.messages.map((m) => m.name);
  await wait(20_000);
  workers[0].answer(workers[0].messages[0]);
  assert.deepEqual(names(workers[0]), ["stuck", "next"]);
  await wait(20_000);
  // The worker of single saves stalled; the pool's worker answered 20 s ago.
  assert.deepEqual(workers.map((w) => w.terminated), [false, true, false]);
  assert.deepEqual(names(workers[2]), ["alone"]);
  await wait(10_000);
  // Stalled: a new worker takes what it held and then the queue (one 20 MB save at a time).
  assert.deepEqual(names(workers[3]), ["next"]);
  workers[3].answer(workers[3].messages[0]);
  assert.deepEqual(names(workers[3]), ["next", "queued"]);
  await wait(30_000);
  // Stuck twice: the request is rejected, nothing is left waiting.
  const twice = "the file could not be read within 30 s, in two tries";
  assert.deepEqual(seen, ["answered", "answered", "pending", twice]);
  await wait(30_000);
  assert.deepEqual(seen, ["answered", "answered", twice, twice]);
  assert.equal(pool.pending, 0);
});

// A File the page may read but a worker may not, as WebKit has one chosen on a page from
// disk in a worker made from a Blob: reading it throws NotReadableError, its slices read.
class WorkerUnreadableFile extends File {
  stream() { throw new DOMException("The I/O read operation failed.", "NotReadableError"); }
  arrayBuffer() { return Promise.reject(new DOMException("The I/O read operation failed.", "NotReadableError")); }
}

test("a file its worker may not read is read by the page and handed over, once, as the bytes the worker asks for", async () => {
  const { pool, workers } = scriptedPool(1);
  const file = new File(["0123456789"], "s.sav");
  const promise = read(pool, file);
  workers[0].onmessage({ data: { id: 1, kind: "unreadable", length: 4 } });
  await tick();
  const handed = workers[0].messages[1];
  assert.deepEqual({ ...handed, bytes: new TextDecoder().decode(handed.bytes) },
    { kind: "read", file, name: "s.sav", id: 1, separator: ",", bytes: "0123" });
  assert.deepEqual(workers[0].transfers[1], [handed.bytes]);
  assert.equal(pool.pending, 1, "the file keeps its room in the worker meanwhile");
  // Asked again after the bytes were handed over, the worker's answer stands.
  workers[0].onmessage({ data: { id: 1, kind: "unreadable", length: 4 } });
  assert.deepEqual(await outcomes([promise]), ["answered"]);
});

test("an archive's entries take their compressed bytes' room, and are handed over from where the worker asks", async () => {
  const { pool, workers } = scriptedPool(1);
  const archive = new File(["0123456789"], "a.zip");
  Object.defineProperty(archive, "size", { value: 100 << 20 });  // as large as an archive of many saves
  const entry = (name) => pool.read(archive, () => ({ kind: "read", file: archive, name }), { bytes: 5 << 20 });
  const promises = ["a.zip/1.sav", "a.zip/2.sav"].map(entry);
  assert.deepEqual(workers[0].messages.map((m) => m.name), ["a.zip/1.sav", "a.zip/2.sav"]);
  workers[0].onmessage({ data: { id: 2, kind: "unreadable", start: 3, length: 4 } });
  await tick();
  assert.equal(new TextDecoder().decode(workers[0].messages[2].bytes), "3456");
  for (const id of [1, 2]) workers[0].onmessage({ data: { id, kind: "read" } });
  assert.deepEqual(await outcomes(promises), ["answered", "answered"]);
});

test("a file the page cannot read either: its request is rejected with the browser's message", async () => {
  const { pool, workers } = scriptedPool(1);
  const file = { name: "gone.sav", size: 10, slice: () => new WorkerUnreadableFile([], "gone.sav") };
  const promise = read(pool, file);
  workers[0].onmessage({ data: { id: 1, kind: "unreadable", length: 10 } });
  await assert.rejects(promise, { message: "The I/O read operation failed." });
  assert.equal(pool.pending, 0);
});

test("the real worker reads what the page hands over as it reads the file itself", async () => {
  const engine = openEngine();
  const save = fileOf(join(realSavesDir, readdirSync(realSavesDir).find((name) => /\.sav$/i.test(name))));
  const big = new Uint8Array((await engine).largestFile + 1);
  const { lastModified } = save;
  const results = [];
  for (const file of [save, new WorkerUnreadableFile([await save.arrayBuffer()], save.name, { lastModified }),
    new File([big], "big.sav", { lastModified }), new WorkerUnreadableFile([big], "big.sav", { lastModified })]) {
    const { pool } = inProcessPool({ engine });
    // The reading token is the engine's own, not compared here.
    const { reading, ...result } = (await pool.load({ kind: "load", file, name: file.name, image: true })).result;
    results.push({ ...result, read: typeof reading });
  }
  assert.equal(results[0].error, undefined);
  assert.match(results[2].error, /big\.sav/);
  assert.deepEqual([results[1], results[3]], [results[0], results[2]]);
});

// The page's engine pool (engine-pool.mjs) with workers that only record what they are
// asked, so that each answer, failure and breakdown comes when the test says.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { EnginePool, workersWithinBudget } from "../page/src/engine-pool.mjs";
import { answering } from "../page/src/worker-answers.mjs";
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

test("each worker has up to six saves; the rest wait their turn", async () => {
  const { pool, workers } = scriptedPool(2);
  const files = Array.from({ length: 13 }, (_, i) => save(`s${i}`, 5 << 20));
  const promises = files.map((file) => read(pool, file));
  assert.deepEqual(workers.map((w) => w.messages.map((m) => m.name)),
    [["s0", "s1", "s2", "s3", "s4", "s5"], ["s6", "s7", "s8", "s9", "s10", "s11"]]);
  assert.deepEqual(workers[1].messages[0], { kind: "read", file: files[6], name: "s6", id: 7, separator: "," });
  assert.equal(pool.pending, 12);
  workers[0].answer(workers[0].messages[0]);
  // The freed room takes the next.
  assert.deepEqual(workers[0].messages.slice(6).map((m) => m.name), ["s12"]);
  assert.deepEqual((await outcomes(promises)).slice(0, 2), ["answered", "pending"]);
});

test("a worker reads no more than 32 MB of its saves ahead of its engine", async () => {
  const opened = [];
  let answered = 0;
  class WatchedFile extends File {
    stream() {
      opened.push(opened.length - answered);
      return super.stream();
    }
  }
  const answer = answering(openEngine(), () => { answered += 1; });
  const big = new Uint8Array(10 << 20);
  for (let i = 0; i < 4; ++i) answer({ id: i, kind: "read", file: new WatchedFile([big], `${i}.sav`), name: `${i}.sav`, separator: "." });
  while (answered < 4) await tick(5);
  // Three of 10 MB at once, the fourth once the first was analysed.
  assert.deepEqual(opened, [0, 1, 2, 2]);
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
  const promises = ["stuck", "next", "queued"].map((name) => read(pool, save(name)));
  promises.push(pool.load({ kind: "load", file: save("alone"), name: "alone" }));
  const seen = promises.map(() => "pending");
  promises.forEach((p, i) => p.then(() => { seen[i] = "answered"; }, (e) => { seen[i] = e.message; }));
  const wait = async (ms) => {
    t.mock.timers.tick(ms);
    for (let i = 0; i < 5; ++i) await Promise.resolve();
  };
  const names = (w) => w.messages.map((m) => m.name);
  assert.deepEqual(names(workers[0]), ["stuck", "next", "queued"]);
  await wait(20_000);
  workers[0].answer(workers[0].messages[0]);
  await wait(20_000);
  // The worker of single saves stalled; the pool's worker answered 20 s ago.
  assert.deepEqual(workers.map((w) => w.terminated), [false, true, false]);
  assert.deepEqual(names(workers[2]), ["alone"]);
  await wait(10_000);
  // Stalled: a new worker takes what it held, in its order.
  assert.deepEqual(names(workers[3]), ["next", "queued"]);
  workers[3].answer(workers[3].messages[0]);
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

test("once a worker could not read a file, the page hands every later file over from the start", async () => {
  const { pool, workers } = scriptedPool(1);
  const files = ["a", "b", "c"].map((name) => new File([`${name}123456789`], `${name}.sav`));
  const promises = [read(pool, files[0])];
  workers[0].onmessage({ data: { id: 1, kind: "unreadable", length: 10 } });
  promises.push(read(pool, files[1]), read(pool, files[2]));
  await tick();
  // a.sav sent once without bytes, then with them; b.sav and c.sav with their bytes alone.
  assert.deepEqual(workers[0].messages.map((m) => [m.name, m.bytes && new TextDecoder().decode(m.bytes)]),
    [["a.sav", undefined], ["a.sav", "a123456789"], ["b.sav", "b123456789"], ["c.sav", "c123456789"]]);
  for (const message of workers[0].messages.slice(1)) workers[0].answer(message);
  assert.deepEqual(await outcomes(promises), ["answered", "answered", "answered"]);
});

test("a worker is ended after its 200 saves, once it has answered them, and a new one takes the rest", async () => {
  const { pool, workers } = scriptedPool(1);
  const promises = Array.from({ length: 450 }, (_, i) => read(pool, save(`s${i}`, 10)));
  const answerAll = () => {
    for (let answered = true; answered;) {
      answered = false;
      for (const worker of workers.filter((w) => !w.terminated)) {
        const next = worker.messages.find((m) => !m.answered);
        if (next) {
          next.answered = answered = true;
          worker.answer(next);
        }
      }
    }
  };
  answerAll();
  assert.deepEqual(workers.map((w) => [w.messages.length, w.terminated]), [[200, true], [200, true], [50, false]]);
  assert.deepEqual(new Set(await outcomes(promises)), new Set(["answered"]));
  assert.equal(pool.pending, 0);
});

test("a worker the page hands every file over to lives on past its 200 saves", async () => {
  const { pool, workers } = scriptedPool(1);
  const files = Array.from({ length: 250 }, (_, i) => new File(["x"], `s${i}.sav`));
  const promises = [read(pool, files[0])];
  workers[0].onmessage({ data: { id: 1, kind: "unreadable", length: 1 } });
  promises.push(...files.slice(1).map((file) => read(pool, file)));
  for (let answered = 0, round = 0; answered < files.length && round < 1000; ++round) {
    await tick();
    const open = workers[0].messages.filter((m) => m.bytes && !m.answered);
    for (const message of open) {
      message.answered = true;
      workers[0].answer(message);
      answered += 1;
    }
  }
  assert.equal(workers.length, 1);
  assert.deepEqual(new Set(await outcomes(promises)), new Set(["answered"]));
});

test("the pool keeps to the workers the memory budget allows for the rows the page will hold", async () => {
  assert.deepEqual([0, 1000, 5000, 10_000, 100_000].map(workersWithinBudget), [5, 4, 3, 2, 1]);
  const { pool, workers } = scriptedPool(4);
  pool.fitTo(10_000);
  assert.equal(pool.size, 2);
  assert.deepEqual(workers.map((w) => w.terminated), [false, false, true, true]);
  const promises = Array.from({ length: 20 }, (_, i) => read(pool, save(`s${i}`)));
  assert.deepEqual(workers.map((w) => w.messages.length), [6, 6, 0, 0]);
  // A worker beyond a smaller budget answers what it has, then is ended.
  pool.fitTo(1000);
  assert.deepEqual(workers.slice(4).map((w) => w.messages.length), [6, 2]);
  pool.fitTo(10_000);
  for (const worker of workers.slice(0, 2)) for (const message of [...worker.messages]) worker.answer(message);
  for (const message of [...workers[4].messages]) workers[4].answer(message);
  assert.equal(workers[4].terminated, true);
  assert.deepEqual(await outcomes(promises.slice(0, 12)), Array(12).fill("answered"));
});

test("an archive's entries are handed over from where the worker asks, also once every file is", async () => {
  const { pool, workers } = scriptedPool(1);
  const archive = new File(["0123456789"], "a.zip");
  const entry = (name) => pool.read(archive, () => ({ kind: "read", file: archive, name }), { archived: true });
  const promises = ["a.zip/1.sav", "a.zip/2.sav"].map(entry);
  assert.deepEqual(workers[0].messages.map((m) => m.name), ["a.zip/1.sav", "a.zip/2.sav"]);
  workers[0].onmessage({ data: { id: 2, kind: "unreadable", start: 3, length: 4 } });
  await tick();
  assert.equal(new TextDecoder().decode(workers[0].messages[2].bytes), "3456");
  // Plain files go with their bytes from now on; an entry's bytes are where its worker says.
  promises.push(entry("a.zip/3.sav"));
  await tick();
  assert.deepEqual([workers[0].messages[3].name, workers[0].messages[3].bytes], ["a.zip/3.sav", undefined]);
  for (const id of [1, 2, 3]) workers[0].onmessage({ data: { id, kind: "read" } });
  assert.deepEqual(await outcomes(promises), ["answered", "answered", "answered"]);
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

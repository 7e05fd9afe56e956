// The page's workers (worker.mjs), each with a copy of the engine. Single saves go to a
// worker of their own, so one picked during a batch is shown at once; it starts with the
// first of them, so that a referee's batch does not pay for it. A batch's saves wait in
// the pool's queue and go to the pool's workers as they have room.
//
// Every request is answered: its promise resolves with the worker's answer, or rejects
// with an Error whose message says why there is none (the worker's "failed" answer, or the
// worker broke: an error event, an answer that could not be passed, a worker that could
// not start), or with the signal's reason once its AbortSignal is aborted (the worker may
// still be reading it: it keeps the worker's room until it answers). A broken worker is
// ended, every request it held is rejected, and a new worker takes its place when there
// is work for it. A worker that holds requests and answers none for stallTimeout ms is
// stuck (a browser's read of a file may never end): it is ended, the oldest request it
// held is tried once more (then rejected: its file could not be read) and the others go
// to a new worker as they were.
//
// Where the browser lets the page read a file but not a worker (a File chosen on a page
// from disk, in a worker made from a Blob, in WebKit), the worker answers "unreadable";
// the page reads the bytes the worker asks for and sends the request again with them
// (transferred): the file keeps its room in that worker meanwhile, so the worker's count
// of saves bounds what the page holds too. From then on the page reads every file for its
// worker from the start (an archive's entry still where its worker asks): a worker's read that fails costs a round trip and leaves its
// buffer to the collector.

// Each pool worker has up to six saves at a time: the browser reads the next while its
// engine analyses one, and it has work while the page is busy drawing. The worker itself
// reads no more than 32 MB of them ahead (worker-answers.mjs): the page never asks a
// File's size, which costs Chromium a call to its browser process that the page's thread
// waits for (some 0.4 ms a file, most of the page's time in a batch on two processors).
const savesPerWorker = 6;

// A pool worker is given this many saves in its life, then ended once it has answered
// them, and a new one takes its place: what a worker's reads leave behind that its
// browser collects late or never (Chromium keeps some 28 KB of every file's byte stream
// until a collection a worker seldom makes, and with thousands of them its reads stop
// for good; any engine's heap and the WebAssembly memory a large save grew) stays
// within what two hundred saves leave.
const savesPerWorkerLife = 200;

// The page's memory budget, as measured in Chromium and Firefox: the page at rest with its
// engine about 60 MB, each pool worker at work about 25 MB (its engine, heap, buffers and
// the saves it reads ahead), each row of a batch about 8 KB (what it keeps and the garbage
// its answer and judgement leave until collected). The pool starts no more workers than
// keep the page within 190 MB for the rows it will hold: four up to some 3,000 rows, two at
// 10,000; one at least.
const pageBytes = 60e6;
const workerBytes = 25e6;
const rowBytes = 8e3;
const budgetBytes = 190e6;
export const workersWithinBudget = (rows) =>
  Math.max(1, Math.floor((budgetBytes - pageBytes - rows * rowBytes) / workerBytes));

// The signal's reason, which browsers before Chrome 98 and Safari 15.4 do not give.
const abortReason = (signal) => signal.reason ?? new DOMException("The request was cancelled", "AbortError");

export class EnginePool {
  #startWorker;
  #separator;
  #onChange;
  #slots;          // the pool's workers: {worker, busy, given, jobs}, null while none runs
  #limit;          // how many of the slots take work (fitTo)
  #single = null;  // the worker of single saves
  #queue = [];     // batch requests no worker has yet: {file, request, resolve, reject, signal}
  #jobs = new Map();  // requests a worker has, by id
  #watched = new WeakMap();  // the requests of each AbortSignal not yet answered
  #nextId = 1;
  #stallTimeout;
  #largestFile;
  #handOverAll = false;  // whether a worker could not read a file: the page reads each

  // startWorker() makes a Worker; onChange() is told after each request handed to a
  // worker (at once) and each answer (after the answer's own callbacks ran); largestFile:
  // the longest file the engine takes (of a longer one the page hands over two bytes).
  constructor({ startWorker, size, separator, onChange = () => {}, stallTimeout = 30000, largestFile = Infinity }) {
    this.#startWorker = startWorker;
    this.#largestFile = largestFile;
    this.#stallTimeout = stallTimeout;
    this.#separator = separator;
    this.#onChange = onChange;
    this.#slots = Array.from({ length: size }, () => this.#start());
    this.#limit = size;
  }

  // The workers that take work: as many as the pool has, or as the page's memory budget
  // allows for the rows it will hold (workersWithinBudget); a worker beyond them answers
  // what it has and is ended.
  fitTo(rows) {
    this.#limit = Math.min(this.#slots.length, workersWithinBudget(rows));
    for (let slot = this.#limit; slot < this.#slots.length; ++slot) {
      const entry = this.#slots[slot];
      if (entry && entry.busy === 0) this.#end(entry);
    }
    this.#dispatch();
  }

  // How many workers take work.
  get size() {
    return this.#limit;
  }

  // The requests handed to workers and not yet answered.
  get pending() {
    return this.#jobs.size;
  }

  // One save of a batch: request() makes the message when a worker takes it (so that it
  // carries the parameters that hold then). archived: the save is an entry of the zip
  // archive file, whose bytes the worker asks for where it cannot read them itself.
  read(file, request, { signal, archived = false } = {}) {
    return this.#job({ file, request, signal, archived }, (job) => {
      this.#queue.push(job);
      this.#dispatch();
    });
  }

  // One save alone ({kind: "load", file, name, image}, with zip and fileTime for an
  // archive's entry), at once.
  load(message, { signal } = {}) {
    return this.#job({ file: message.file, request: () => message, signal, archived: Boolean(message.zip), single: true }, (job) => {
      this.#single ||= this.#start();
      this.#post(this.#single, job);
    });
  }

  #job(job, place) {
    return new Promise((resolve, reject) => {
      Object.assign(job, { resolve, reject });
      if (job.signal?.aborted) {
        reject(abortReason(job.signal));
        return;
      }
      this.#watch(job);
      place(job);
    });
  }

  #start() {
    const entry = { worker: this.#startWorker(), busy: 0, given: 0, jobs: new Set(), timer: 0 };
    entry.worker.onmessage = (event) => this.#answered(entry, event.data);
    entry.worker.onerror = (event) => {
      event.preventDefault?.();
      this.#broken(entry, event.message || "the page's worker stopped");
    };
    entry.worker.onmessageerror = () => this.#broken(entry, "the worker's answer could not be passed to the page");
    return entry;
  }

  #roomFor(entry) {
    return !this.#retiring(entry) && entry.busy < savesPerWorker;
  }

  // Whether a pool worker has been given all the saves of its life. A worker that reads no
  // file itself (the page hands every file over) leaves nothing of its reads behind and
  // lives on: a new one would start its engine's code in the browser's slowest tier again
  // (WebKit's workers analysed a save in 2.5 ms on average in a batch, 1 ms once warmed).
  #retiring(entry) {
    if (this.#slots.indexOf(entry) >= this.#limit) return true;
    return !this.#handOverAll && entry.given >= savesPerWorkerLife;
  }

  #nextQueued() {
    while (this.#queue.length > 0 && this.#queue[0].aborted) this.#queue.shift();
    return this.#queue[0];
  }

  #dispatch() {
    for (let slot = 0; slot < this.#limit && this.#nextQueued(); ++slot) {
      const entry = (this.#slots[slot] ||= this.#start());
      for (let job = this.#nextQueued(); job && this.#roomFor(entry); job = this.#nextQueued()) {
        this.#queue.shift();
        this.#post(entry, job);
      }
    }
  }

  #post(entry, job) {
    job.id = this.#nextId++;
    job.entry = entry;
    entry.busy += 1;
    if (!job.single) entry.given += 1;
    entry.jobs.add(job);
    this.#jobs.set(job.id, job);
    this.#onChange();
    if (!entry.timer) this.#watchProgress(entry);
    // An archive's entry lies somewhere in its file: the worker says which bytes it needs.
    if (this.#handOverAll && !job.archived) {
      this.#handOver(job, 0, job.file.size > this.#largestFile ? 2 : job.file.size);
      return;
    }
    entry.worker.postMessage({ ...job.request(), id: job.id, separator: this.#separator });
  }

  // While the worker holds requests, each answer must come within the time-out (none when
  // it is Infinity).
  #watchProgress(entry) {
    clearTimeout(entry.timer);
    const watched = entry.busy > 0 && Number.isFinite(this.#stallTimeout);
    entry.timer = watched ? setTimeout(() => this.#stalled(entry), this.#stallTimeout) : 0;
  }

  // One listener for each signal, however many requests it cancels (a batch's thousand).
  #watch(job) {
    const signal = job.signal;
    if (!signal) return;
    let jobs = this.#watched.get(signal);
    if (!jobs) {
      jobs = new Set();
      this.#watched.set(signal, jobs);
      signal.addEventListener("abort", () => {
        for (const each of jobs) this.#abort(each);
        jobs.clear();
      }, { once: true });
    }
    jobs.add(job);
  }

  // A request whose signal was aborted: rejected now; its worker's answer is dropped.
  #abort(job) {
    if (job.aborted || job.answered) return;
    job.aborted = true;
    job.reject(abortReason(job.signal));
  }

  // The job leaves its worker: its room is free again.
  #leave(job) {
    this.#unassign(job);
    this.#forget(job);
  }

  // The job is answered (or rejected): its signal no longer concerns it.
  #forget(job) {
    job.answered = true;
    if (job.signal) this.#watched.get(job.signal)?.delete(job);
  }

  #unassign(job) {
    this.#jobs.delete(job.id);
    job.entry.jobs.delete(job);
    job.entry.busy -= 1;
    if (job.entry.busy === 0) this.#watchProgress(job.entry);
    job.entry = null;
  }

  #answered(entry, message) {
    const job = this.#jobs.get(message.id);
    if (!job || job.entry !== entry) return;
    this.#watchProgress(entry);
    if (message.kind === "unreadable" && !job.handed) {
      this.#handOverAll = true;
      this.#handOver(job, message.start || 0, message.length);
      return;
    }
    this.#leave(job);
    if (!job.aborted) {
      if (message.kind === "failed") job.reject(new Error(message.message));
      else job.resolve(message);
    }
    // A worker at the end of its life is ended once it holds nothing; the next dispatch
    // starts its successor.
    if (this.#retiring(entry) && entry.busy === 0) this.#end(entry);
    this.#changed();
    this.#dispatch();
  }

  // The page reads the length bytes from start of the job's file for its worker, once.
  async #handOver(job, start, length) {
    job.handed = true;
    const entry = job.entry;
    let bytes;
    try {
      bytes = await job.file.slice(start, start + length).arrayBuffer();
    } catch (e) {
      if (job.answered || job.entry !== entry) return;
      this.#answered(entry, { id: job.id, kind: "failed", message: e && e.message || String(e) });
      return;
    }
    if (job.answered || job.entry !== entry) return;
    entry.worker.postMessage({ ...job.request(), id: job.id, separator: this.#separator, bytes }, [bytes]);
  }

  // A worker that broke is ended and its requests rejected with the message; the next
  // request that needs one starts another.
  #broken(entry, message) {
    this.#end(entry);
    for (const job of [...entry.jobs]) {
      this.#leave(job);
      if (!job.aborted) job.reject(new Error(message));
    }
    this.#changed();
    this.#dispatch();
  }

  #end(entry) {
    clearTimeout(entry.timer);
    if (this.#single === entry) this.#single = null;
    const slot = this.#slots.indexOf(entry);
    if (slot >= 0) this.#slots[slot] = null;
    entry.worker.onmessage = entry.worker.onerror = entry.worker.onmessageerror = null;
    entry.worker.terminate();
  }

  // A stuck worker is ended; its requests go again, in their order, to new workers, but
  // the oldest one (the worker answers in order: the one it is stuck on) only once.
  #stalled(entry) {
    this.#end(entry);
    const held = [...entry.jobs];
    for (const job of held) {
      this.#unassign(job);
      job.handed = false;
      if (job.aborted) this.#forget(job);
    }
    const oldest = held[0];
    if (oldest.retried && !oldest.answered) {
      this.#forget(oldest);
      const seconds = Math.round(this.#stallTimeout / 1000);
      oldest.reject(new Error(`the file could not be read within ${seconds} s, in two tries`));
    }
    oldest.retried = true;
    const again = held.filter((job) => !job.answered);
    for (const job of again.filter((each) => each.single)) this.#post(this.#single ||= this.#start(), job);
    this.#queue.unshift(...again.filter((job) => !job.single));
    this.#changed();
    this.#dispatch();
  }

  // After the callbacks of the answers just given ran, whatever promise chains they are.
  #changed() {
    setTimeout(this.#onChange, 0);
  }
}

// What a worker of the page answers: it reads saves, expands and analyses them away from
// the page, so a 12 MB save or a folder of them never stops the page from answering. Each
// reads its files itself, so the bytes never pass through the page. Runs in a worker
// (worker.mjs) and, for the unit tests, under Node.
//
// Requests:  {id, kind: "load", file, name, separator, image}   one save, with its image
//            when image is true
//            {id, kind: "read", file, name, separator, parameters, profileText}   one save of
//            a batch (profileText: the competition's profile, or "")
//            either may be of an entry of a zip archive (file): with zip ({entry, archive},
//            zip-intake.mjs) and fileTime, the entry's time as the report writes it
//            either may carry bytes: the file's first bytes (an ArrayBuffer of the length
//            an "unreadable" answer asked for), read by the page, then the file is not read
//            (of an archive, the bytes from the start that answer gave)
// Answers:   {id, kind: "loaded", result, image}  (image: the expanded save, or null)
//            {id, kind: "read", row, report}  (row: {file, fileTime} with the save's reading
//            token or its error; report: the JSON text of its row of the report judged with
//            the parameters, so that the page has nothing to do for it unless they changed
//            meanwhile)
//            {id, kind: "unreadable", length, start}  the browser lets the page read the
//            file but not this worker (a File chosen on a page from disk, in a worker made
//            from a Blob: NotReadableError in WebKit); the page reads its length bytes from
//            start (0 but for an archive's entry) and sends the request again with them
//            {id, kind: "failed", message}
//
// A file's bytes are asked for as soon as its request arrives and the engine takes the
// files in the order they came: while it analyses one save the browser reads the next, so
// a worker given a few requests at once keeps its processor busy. It reads no more than
// 32 MB of files (of an archive's entries, their compressed bytes) ahead of the engine
// (always one file), so a few large saves do not all lie in its memory at once.
import { loadArchived, readArchived } from "./zip-intake.mjs";

const readAheadBytes = 32 << 20;


// Buffers for the files being read, reused from file to file: reading a batch then leaves
// no garbage of a file's size behind each save, which the browser would hold until it
// collects it (hundreds of megabytes over a large batch).
class SpareBuffers {
  #buffers = [];

  take(length) {
    const buffer = this.#buffers.pop();
    // A buffer a read left detached has no bytes and is dropped.
    return buffer && buffer.byteLength >= Math.max(length, 1) ? buffer
      : new ArrayBuffer(Math.max(length, 1 << 20));
  }

  giveBack(buffer) {
    if (buffer) this.#buffers.push(buffer);
  }
}

// A buffer that held one file's bytes alone (read without a byte stream, or handed over by
// the page) is emptied as soon as the engine has them: browsers collect such garbage late
// (WebKit's workers held some 200 MB each over a batch of the page's hand-overs), and a
// buffer transferred to one of no bytes gives its memory back at once. The browsers
// before ArrayBuffer.prototype.transfer (Chrome 114, Firefox 122, Safari 17.4) leave it
// to their collector.
function release(bytes) {
  if (bytes && typeof bytes.buffer.transfer === "function") bytes.buffer.transfer(0);
}

// Reads the length bytes of file: {bytes, whole, buffer}, bytes a view of the buffer, one
// of spare's, which the caller gives back when done with it. Reads straight into the
// buffer where the browser can (a byte stream), else into a new one (buffer null). A file
// that holds more or fewer bytes than its length changed while it was read: whole is false.
async function readInto(file, length, spare) {
  let reader = null;
  try {
    reader = file.stream().getReader({ mode: "byob" });
  } catch {
    const bytes = new Uint8Array(await file.arrayBuffer());
    return { bytes, whole: bytes.length === length, buffer: null };
  }
  let buffer = spare.take(length + 1);  // the byte more that shows the end
  let filled = 0;
  for (;;) {
    // Once the length is read, one byte more tells whether the file has ended.
    const room = filled < length ? length - filled : 1;
    const { done, value } = await reader.read(new Uint8Array(buffer, filled, room));
    buffer = value ? value.buffer : buffer;
    if (done) break;
    filled += value.byteLength;
    if (filled > length) {
      reader.cancel().catch(() => {});
      break;
    }
  }
  return { bytes: new Uint8Array(buffer, 0, length), whole: filled === length, buffer };
}

// The bytes of a file: {bytes, length, buffer}, {unreadable: length} or {error}, never
// throws. A file longer than any save the engine takes is not read whole: its first two
// bytes are enough to refuse it. handed: the bytes the page read for this worker, or
// undefined.
async function readFile(engine, file, name, spare, handed) {
  const wanted = file.size > engine.largestFile ? 2 : file.size;
  const changedWhileRead = () => ({ error: engine.cannotReadMessage(name, null, { changed: true }) });
  if (handed) {
    const bytes = new Uint8Array(handed);
    return bytes.length === wanted ? { bytes, length: file.size, buffer: null } : changedWhileRead();
  }
  try {
    if (file.size > engine.largestFile) {
      return { bytes: new Uint8Array(await file.slice(0, 2).arrayBuffer()), length: file.size };
    }
    const read = await readInto(file, file.size, spare);
    if (!read.whole) {
      spare.giveBack(read.buffer);
      return changedWhileRead();
    }
    return { ...read, length: file.size };
  } catch (e) {
    return e && e.name === "NotReadableError" ? { unreadable: wanted }
      : { error: engine.cannotReadMessage(name, e) };
  }
}

// The bytes of files being read or read and not yet analysed, at most `limit` (but always
// one file): room(size) resolves when a file of that size may be read, in the order asked.
class ReadAhead {
  #limit;
  #bytes = 0;
  #files = 0;
  #waiting = [];

  constructor(limit) {
    this.#limit = limit;
  }

  room(size) {
    return new Promise((resolve) => {
      this.#waiting.push({ size, resolve });
      this.#admit();
    });
  }

  done(size) {
    this.#bytes -= size;
    this.#files -= 1;
    this.#admit();
  }

  #admit() {
    while (this.#waiting.length > 0 &&
        (this.#files === 0 || this.#bytes + this.#waiting[0].size <= this.#limit)) {
      const { size, resolve } = this.#waiting.shift();
      this.#bytes += size;
      this.#files += 1;
      resolve();
    }
  }
}

// A file's bytes into the engine: {facts...} or {error}, never throws.
function loadFile(engine, read, name, separator) {
  if (read.error) return read;
  try {
    const prepared = engine.prepare(name, read.length, read.bytes.subarray(0, 2));
    return prepared.error ? prepared : engine.load(prepared, read.bytes, separator);
  } catch (e) {
    return { error: engine.cannotReadMessage(name, e) };
  }
}

// The answer to one request, with what it transfers.
function answerOf(engine, request, result) {
  const fileTime = request.fileTime ?? engine.fileTime(request.file.lastModified);
  if (request.kind === "load") {
    result.file = request.name;
    result.fileTime = fileTime;
    const image = request.image && !result.error ? engine.image().buffer : null;
    return { answer: { id: request.id, kind: "loaded", result, image }, transfer: image ? [image] : [] };
  }
  // The page needs the reading token alone: what else load() says of the save comes back
  // from it when a row is opened.
  const row = result.error ? { file: request.name, fileTime, error: result.error }
    : { file: request.name, fileTime, reading: result.reading };
  const report = result.error
    ? engine.unloadedRowText(row.file, row.error, Boolean(request.profileText))
    : engine.reportRowText(row, request.parameters, request.profileText);
  return { answer: { id: request.id, kind: "read", row, report }, transfer: [] };
}

// The worker's side of the requests: answer(request) is called for each request as it
// arrives, post(answer, transfer) sends each answer, in the order the requests came. One
// analysis at a time; the reads of the requests after it meanwhile.
export function answering(enginePromise, post) {
  const spare = new SpareBuffers();
  const ahead = new ReadAhead(readAheadBytes);
  let queue = Promise.resolve();
  return (request) => {
    // Bytes the page handed over are in memory already.
    const size = request.bytes ? 0 : request.zip ? request.zip.bytes : request.file.size;
    const reading = ahead.room(size).then(() => enginePromise).then((engine) => (request.zip
      ? readArchived(engine, request) : readFile(engine, request.file, request.name, spare, request.bytes)));
    queue = queue.then(async () => {
      try {
        const engine = await enginePromise;
        const read = await reading;
        if (read.unreadable !== undefined) {
          const { start = 0, length = read.unreadable } = read.unreadable;
          post({ id: request.id, kind: "unreadable", length, start }, []);
          return;
        }
        const result = request.zip ? await loadArchived(engine, request, read)
          : loadFile(engine, read, request.name, request.separator);
        if (read.buffer) spare.giveBack(read.buffer);
        else release(read.bytes);
        for (const slice of read.slices || []) release(slice.bytes);  // an archive's entry's
        const { answer, transfer } = answerOf(engine, request, result);
        post(answer, transfer);
      } finally {
        ahead.done(size);
      }
    }).catch((e) => {
      post({ id: request.id, kind: "failed", message: String(e && e.message || e) }, []);
    });
  };
}

"use strict";
// The page's worker: reads and expands saves and analyses them away from the page, so a
// 12 MB save or a folder of them never stops the page from answering.
//
// Requests:  {id, kind: "load", file, name, separator}
//            {id, kind: "batch", entries: [{file, name}], separator}
// Answers:   {id, kind: "loaded", result, image}  (image: the expanded save, or null)
//            {id, kind: "row", index, row} and {id, kind: "progress", done, total}
//            {id, kind: "done"}

/* global openVexmoorEngine, vexmoorFileTime */

const enginePromise = openVexmoorEngine();

// Reads one file into the engine: {facts...} or {error}, never throws.
async function loadFile(engine, file, name, separator) {
  try {
    const header = new Uint8Array(await file.slice(0, 2).arrayBuffer());
    const prepared = engine.prepare(name, file.size, header);
    if (prepared.error) return prepared;
    const bytes = new Uint8Array(await file.arrayBuffer());
    if (bytes.length !== file.size) {
      return { error: `Cannot read "${name}": the file changed while it was read` };
    }
    return engine.load(prepared, bytes, separator);
  } catch (e) {
    return { error: `Cannot read "${name}": ${e && e.message ? e.message : e}` };
  }
}

async function handle(request) {
  const engine = await enginePromise;
  if (request.kind === "load") {
    const result = await loadFile(engine, request.file, request.name, request.separator);
    result.fileTime = vexmoorFileTime(request.file.lastModified);
    const image = result.error ? null : engine.image().buffer;
    self.postMessage({ id: request.id, kind: "loaded", result, image }, image ? [image] : []);
    return;
  }
  if (request.kind === "batch") {
    const total = request.entries.length;
    for (let index = 0; index < total; ++index) {
      const { file, name } = request.entries[index];
      const row = await loadFile(engine, file, name, request.separator);
      row.file = name;
      row.fileTime = vexmoorFileTime(file.lastModified);
      self.postMessage({ id: request.id, kind: "row", index, row });
      self.postMessage({ id: request.id, kind: "progress", done: index + 1, total });
    }
    self.postMessage({ id: request.id, kind: "done" });
  }
}

// One request at a time, in the order they came.
let queue = Promise.resolve();
self.onmessage = (event) => {
  queue = queue.then(() => handle(event.data)).catch((e) => {
    self.postMessage({ id: event.data.id, kind: "failed", message: String(e && e.message || e) });
  });
};

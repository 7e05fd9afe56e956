"use strict";
// A worker of the page: reads saves, expands and analyses them away from the page, so a
// 12 MB save or a folder of them never stops the page from answering. The page starts one
// for single saves and a pool of them (one per processor) for batches; each reads its
// files itself, so the bytes never pass through the page.
//
// Requests:  {id, kind: "load", file, name, separator}   one save, with its image
//            {id, kind: "read", file, name, separator, parameters, profileText}   one save of
//            a batch (profileText: the competition's profile, or "")
// Answers:   {id, kind: "loaded", result, image}  (image: the expanded save, or null)
//            {id, kind: "read", row, report}  (row: {file, fileTime} and the facts or the
//            error; report: its row of the report judged with the parameters, so that the
//            page has nothing to do for it unless they changed meanwhile)
//            {id, kind: "failed", message}

/* global openVexmoorEngine */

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
  const result = await loadFile(engine, request.file, request.name, request.separator);
  result.file = request.name;
  result.fileTime = engine.fileTime(request.file.lastModified);
  if (request.kind === "load") {
    const image = result.error ? null : engine.image().buffer;
    self.postMessage({ id: request.id, kind: "loaded", result, image }, image ? [image] : []);
  } else {
    const report = result.error ? engine.unloadedRow(result.file, result.error, Boolean(request.profileText))
      : engine.reportRow(result, request.parameters, request.profileText);
    self.postMessage({ id: request.id, kind: "read", row: result, report });
  }
}

// One request at a time, in the order they came.
let queue = Promise.resolve();
self.onmessage = (event) => {
  queue = queue.then(() => handle(event.data)).catch((e) => {
    self.postMessage({ id: event.data.id, kind: "failed", message: String(e && e.message || e) });
  });
};

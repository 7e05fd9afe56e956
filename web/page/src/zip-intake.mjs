// Zip archives of saves, read as `vexmoor report ARCHIVE.zip` reads them: by the engine's
// core (ZipArchive, ZipEntryImage) from slices of the File, never the whole file. The page
// lists an archive's saves (archiveEntries), each a batch entry as a folder's save is; a
// worker reads one entry's save (readArchived, then loadArchived): its local header and
// data alone, a stored entry as it is, a deflated one expanded by the browser's
// DecompressionStream("deflate-raw") where it has one and else by the core's Inflate. The
// core checks each entry before a byte of it is read (its sizes against the save's
// limits); a stream that the browser refuses or that expands to more or fewer bytes than
// the directory says, or whose CRC-32 fails, is read again by the core, whose reason is
// the command's.

// Asks the engine (ask(slices)) until it needs no more bytes: each {need: {start, length}}
// is read (read(start, length), a promise of the bytes) and given with those before.
async function withSlices(ask, read, slices = []) {
  for (let round = 0; ; ++round) {
    const answer = ask(slices);
    // The archive's tail, its zip64 end, its directory: never more than three reads.
    if (!answer.need || round === 4) return answer.need ? { error: "the archive's bytes were not read" } : answer;
    const { start, length } = answer.need;
    slices.push({ start, bytes: await read(start, length) });
  }
}

const readerOf = (file) => async (start, length) =>
  new Uint8Array(await file.slice(start, start + length).arrayBuffer());

// The batch entries of the saves in the archive `file`, its rows named `name/PATH`: {file,
// name, series, fileTime, zip: {entry, archive, bytes}} (entry the engine's token, archive
// the archive's name, bytes the entry's compressed size), each folder in the archive a
// series; and the archive's own row ({file, name, series, error}) where it cannot be read,
// or after its saves where its directory ends early.
export async function archiveEntries(engine, file, name) {
  let listed;
  try {
    listed = await withSlices((slices) => engine.zipSaves(name, file, slices), readerOf(file));
  } catch (error) {
    listed = engine.cannotReadArchive(name, error);
  }
  const own = (error) => ({ file, name, series: listed.series, error });
  if (listed.error) return [own(listed.error)];
  const saves = listed.saves.map((save) => ({ file, name: save.file, series: save.series,
    fileTime: save.fileTime, zip: { entry: save.entry, archive: name, bytes: save.bytes } }));
  return listed.fault ? [...saves, own(listed.fault)] : saves;
}

// DecompressionStream("deflate-raw"), which Chrome and Edge before 103, Firefox before 113
// and Safari before 16.4 lack.
function browserInflates() {
  try {
    // eslint-disable-next-line compat/compat -- guarded: the core's Inflate where it throws
    return typeof DecompressionStream === "function" && Boolean(new DecompressionStream("deflate-raw"));
  } catch {
    return false;
  }
}

// The browser's expansion where it takes exactly the streams the core takes: browserInflate
// where the browser has DecompressionStream("deflate-raw") and it refuses bytes after a
// stream's end, as the core does (Chromium, Firefox and WebKit do; Node.js takes them, and
// its verdict would then not be the command's); else null, and the core expands.
export async function browserInflater() {
  if (!browserInflates()) return null;
  const empty = Uint8Array.of(0x03, 0x00);  // a stream of one empty final block
  const whole = await browserInflate(empty, 0);
  const trailed = await browserInflate(Uint8Array.of(...empty, 0x00), 0);
  return whole && !trailed ? browserInflate : null;
}

// The `size` bytes a raw deflate stream expands to in the browser, into `buffer` (an
// ArrayBuffer of at least size bytes); null where it refuses the stream or it expands to
// more (no more than a chunk beyond size is ever held) or fewer.
async function browserInflate(compressed, size, buffer = new ArrayBuffer(size)) {
  // eslint-disable-next-line compat/compat -- only where browserInflates()
  const inflating = new DecompressionStream("deflate-raw");
  const writer = inflating.writable.getWriter();
  // The reader below sees every error of the stream; these promises only repeat it.
  writer.write(compressed).catch(() => {});
  writer.close().catch(() => {});
  const reader = inflating.readable.getReader();
  const out = new Uint8Array(buffer, 0, size);
  let filled = 0;
  try {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return filled === size ? out : null;
      if (value.length > size - filled) {
        reader.cancel().catch(() => {});
        return null;
      }
      out.set(value, filled);
      filled += value.length;
    }
  } catch {
    return null;
  }
}

// The first step of reading an entry's save (request: {file, name, zip, separator, bytes}),
// which a worker takes as soon as the request comes: the entry checked and its bytes read,
// {slices}; or what loading it gives already ({loaded: {error}}, where it is refused before
// a byte is read); or {unreadable: {start, length}}, where the browser lets the page read
// the archive but not this worker (the page reads those bytes and sends them as `bytes`).
// The bytes come whole from Blob.arrayBuffer(): Chromium's byte stream of a slice, in a
// worker, may never answer.
export async function readArchived(engine, request) {
  const { file, name, zip, separator } = request;
  const first = engine.zipLoad(zip.entry, name, file.size, [], separator);
  if (!first.need) return { loaded: first };
  const { start, length } = first.need;
  let bytes;
  try {
    bytes = request.bytes ? new Uint8Array(request.bytes) : await readerOf(file)(start, length);
  } catch (e) {
    if (e && e.name === "NotReadableError") return { unreadable: first.need };
    return { loaded: { error: engine.cannotReadArchive(zip.archive, e).error } };
  }
  if (bytes.length !== length) return { loaded: { error: engine.cannotReadArchive(zip.archive, null, { changed: true }).error } };
  return { slices: [{ start, bytes }] };
}

// The entry's save into the engine, from what readArchived gave: what load() gives, or
// {error}. inflate(compressed, size, buffer): the browser's expansion (browserInflater()),
// or null to leave deflated entries to the core; spare: the worker's buffers, one lent for it.
export async function loadArchived(engine, request, read, { inflate = null, spare = null } = {}) {
  if (read.loaded) return read.loaded;
  const { file, name, zip, separator } = request;
  const data = inflate ? engine.zipData(zip.entry, file.size, read.slices) : {};
  if (data.deflated) {
    const [{ start, bytes }] = read.slices;
    const compressed = bytes.subarray(data.dataAt - start, data.dataAt - start + data.compressed);
    const buffer = spare ? spare.take(data.size) : new ArrayBuffer(data.size);
    try {
      const expanded = compressed.length === data.compressed ? await inflate(compressed, data.size, buffer) : null;
      const loaded = expanded && engine.zipLoadExpanded(zip.entry, name, expanded, separator);
      if (loaded && !loaded.retry) return loaded;
    } finally {
      spare?.giveBack(buffer);
    }
  }
  return withSlices((slices) => engine.zipLoad(zip.entry, name, file.size, slices, separator),
    readerOf(file), read.slices);
}

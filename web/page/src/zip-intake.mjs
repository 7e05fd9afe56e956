// Zip archives of saves, read as `vexmoor report ARCHIVE.zip` reads them: by the engine's
// core (ZipArchive, ZipEntryImage) from slices of the File, never the whole file. The page
// lists an archive's saves (archiveEntries), each a batch entry as a folder's save is; a
// worker reads one entry's save (readArchived, then loadArchived): its local header and
// data alone, a stored entry as it is, a deflated one expanded by the core's Inflate, as the
// command expands it (the browser's DecompressionStream was tried: in every engine it was
// no faster, and it held 430 MB more in Firefox and 300 MB more in WebKit over a zip of
// 1,000 saves). The core checks each entry before a byte of it is read (its sizes against
// the save's limits), then its stream, its size and its CRC-32, with the command's reasons.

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
// {error}.
export async function loadArchived(engine, request, read) {
  if (read.loaded) return read.loaded;
  const { file, name, zip, separator } = request;
  return withSlices((slices) => engine.zipLoad(zip.entry, name, file.size, slices, separator),
    readerOf(file), read.slices);
}

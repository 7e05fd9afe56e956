// The WebAssembly engine (the Vexmoor core compiled for the browser) behind a small
// JavaScript interface. Used by the page itself, by its worker, by the unit tests and the
// benchmark (under Node, which pass the compiled module's factory; the page's is the
// global the engine's script defines).

/* global createVexmoorEngine */

export async function openVexmoorEngine(createModule) {
  const module = await (createModule || createVexmoorEngine)();
  const handle = module._vx_create();
  if (!handle) throw new Error("The engine could not start: not enough memory");
  return new VexmoorEngine(module, handle);
}

// What an error says: an Error's message, or the value itself.
const reasonOf = (error) => String(error && error.message || error);

const utf8 = new TextEncoder();

// A name's bytes. Names are bytes (an archive's are in whatever encoding it was made in):
// the engine's JSON writes each byte that is not part of UTF-8 as the lone surrogate U+DC00
// + byte (core::jsonString, Python's surrogateescape), and this gives the bytes back, so
// that a row's name reaches the engine again, and the CSV, byte for byte.
export function textBytes(text) {
  if (!/[\uDC80-\uDCFF]/.test(text)) return utf8.encode(text);
  const parts = [];
  let from = 0;
  for (let i = 0; i < text.length; ++i) {
    const unit = text.charCodeAt(i);
    const next = text.charCodeAt(i + 1);
    if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) ++i;
    else if (unit >= 0xDC80 && unit <= 0xDCFF) {
      parts.push(utf8.encode(text.slice(from, i)), Uint8Array.of(unit - 0xDC00));
      from = i + 1;
    }
  }
  parts.push(utf8.encode(text.slice(from)));
  const bytes = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    bytes.set(part, at);
    at += part.length;
  }
  return bytes;
}

// A name as a C string of its bytes (ccall's "array").
function nameArgument(text) {
  const bytes = textBytes(text);
  const argument = new Uint8Array(bytes.length + 1);
  argument.set(bytes);
  return argument;
}

class VexmoorEngine {
  #handle;

  constructor(module, handle) {
    // The compiled module itself, for the decoder's benchmark.
    this.module = module;
    this.#handle = handle;
    // The longest file prepare() can accept: a longer one need not be read.
    this.largestFile = module._vx_largest_file();
  }

  // Whether a folder's entry of this name is a save, as `vexmoor report FOLDER` takes it.
  isSaveFileName(name) {
    return this.module.ccall("vx_is_save_name", "number", ["string"], [name]) !== 0;
  }

  // An answer as its JSON text, and as the value it writes.
  #callText(name, argTypes, args) {
    return this.module.ccall(name, "string", ["number", ...argTypes], [this.#handle, ...args]);
  }

  #call(name, argTypes, args) {
    return JSON.parse(this.#callText(name, argTypes, args));
  }

  #reply() {
    return JSON.parse(this.module.UTF8ToString(this.module._vx_reply(this.#handle)));
  }

  // Checks that a file of `length` bytes beginning with `header` (its first two bytes, or
  // fewer) can be loaded: null when it can, else {error}.
  prepare(name, length, header) {
    const first = header.length > 0 ? header[0] : -1;
    const second = header.length > 1 ? header[1] : -1;
    const place = this.module.ccall("vx_prepare", "number",
      ["number", "string", "number", "number", "number"], [this.#handle, name, length, first, second]);
    return place ? { place } : this.#reply();
  }

  // Loads the whole file (after prepare() accepted its length) and analyses it: the facts
  // of the save and the texts the window shows for them, the percentage with `separator`.
  load(prepared, bytes, separator) {
    this.module.HEAPU8.set(bytes, prepared.place);
    return this.#call("vx_load", ["string"], [separator]);
  }

  // A copy of the loaded image: the expanded save.
  image() {
    const start = this.module._vx_image(this.#handle);
    return this.module.HEAPU8.slice(start, start + this.module._vx_image_size(this.#handle));
  }

  // {maxReloads, maxReloadsText, light, lamp} or {error} for the parameter texts. The lamp
  // is what a person sees of the save on show (its reading token; none before any load, or
  // after a load that failed when loadFailed): {state, light ("none" without a colour),
  // words: [English, Russian], colour: [English, Russian] where it shows one}.
  judge(parameters, playSeconds, reloads, edited, { reading = "", loadFailed = false } = {}) {
    return this.#call("vx_judge", ["string", "string", "string", "string", "number", "number", "number",
      "string", "number"], [parameters.days, parameters.sessions, parameters.minMinutes, parameters.separator,
      playSeconds, reloads, edited ? 1 : 0, reading, loadFailed ? 1 : 0]);
  }

  // The kinds of rows a table counts, in their order: {kinds: [[name, English, Russian]...],
  // all: [English, Russian]}.
  rowKinds() {
    return JSON.parse(this.module.UTF8ToString(this.module._vx_row_kinds(this.#handle)));
  }

  // The texts of the parameters every face starts with, with `separator`: {days, sessions,
  // minMinutes}.
  defaultParameters(separator) {
    return this.#call("vx_default_parameters", ["string"], [separator]);
  }

  // {} when `vexmoor report` would accept the parameter texts, else {error}.
  checkParameters(parameters) {
    return this.#call("vx_check_parameters", ["string", "string", "string", "string"],
      [parameters.days, parameters.sessions, parameters.minMinutes, parameters.separator]);
  }

  // A competition's profile from the bytes of the file `name`, as `vexmoor report
  // --profile` reads it: {name} or {error} with the command's message.
  readProfile(name, bytes) {
    return this.#withMemory(bytes.length, (heap, place) => heap.set(bytes, place), (place, length) =>
      this.#call("vx_profile", ["string", "number", "number"], [name, place, length]));
  }

  // A loaded save (its reading token, as load() gave it) against a profile's text that
  // readProfile() took: {profileName, profileOk, profileReasons, profileMatched} and, where
  // the profile names them, profileStartFiles and profileSaves (the names matched).
  checkProfile(profileText, reading) {
    return this.#call("vx_check_profile", ["string", "string"], [profileText, reading]);
  }

  // What load() gave for a save, again from its reading token, the percentage with
  // `separator`.
  reading(reading, separator) {
    return this.#call("vx_reading", ["string", "string"], [reading, separator]);
  }

  // The table of saves as `vexmoor report` has it (with `--series` when series is true):
  // {keys, headers, russianHeaders, align ("left" or "right"), sort ("text" or "value"),
  // csvHeader}, one entry of each list per column, with a profile's column when
  // `profileShown`; without series also the referee's columns, which a table shows when
  // chosen, and those by themselves: {refereeKeys, refereeHeaders, refereeRussianHeaders}.
  reportColumns(profileShown = false, series = false) {
    return JSON.parse(this.module.UTF8ToString(
      this.module._vx_report_columns(this.#handle, profileShown ? 1 : 0, series ? 1 : 0)));
  }

  // The report's row of a loaded save ({file, fileTime, reading} with the reading load()
  // gave), judged with parameters that checkParameters() took and checked against the
  // text of a profile that readProfile() took (none when empty): {csv, cells, sort,
  // judged, lamp (as judge() gives it, for the row), kinds (the names of the kinds it counts
  // under, rowKinds()), profileName, profileOk, profileReasons, cellRussian}, the cells and
  // sort values with the referee's columns, the profile's verdict only with a profile, and
  // cellRussian (the Russian of the cells in the program's own words, a note's or a
  // referee's column's, "" for the others) only when a cell has one.
  reportRow(row, parameters, profileText = "") {
    return JSON.parse(this.reportRowText(row, parameters, profileText));
  }

  // reportRow() as its JSON text, which a worker passes to the page as it is: one string
  // crosses between threads faster than the many values of the row.
  reportRowText(row, parameters, profileText = "") {
    return this.#callText("vx_report_row", ["array", "string", "string", "string", "string",
      "string", "string", "string"], [nameArgument(row.file), row.fileTime, row.reading, parameters.days,
      parameters.sessions, parameters.minMinutes, parameters.separator, profileText]);
  }

  // The message of a file that could not be read, as the command words it: "Cannot read
  // "NAME": REASON" (the reason an Error's message, or the error itself); { changed: true }
  // for a file that changed while it was read.
  cannotReadMessage(name, error, { changed = false } = {}) {
    const reason = changed ? "" : reasonOf(error);
    return this.#call("vx_cannot_read", ["array", "string", "number"], [nameArgument(name), reason, changed ? 1 : 0]).text;
  }

  // The message of a profile's file that could not be read, as `vexmoor report --profile`
  // gives it.
  cannotReadProfileMessage(name, error) {
    return this.#call("vx_cannot_read_profile", ["string", "string"], [name, reasonOf(error)]).text;
  }

  // A message as the window's error box shows it.
  errorText(message) {
    return this.#call("vx_error_text", ["string"], [message]).text;
  }

  // A file's modification time (File.lastModified) as the report writes it.
  fileTime(lastModifiedMs) {
    return this.#call("vx_file_time", ["number"], [lastModifiedMs]).text;
  }

  // The report's row of a save that could not be loaded: {csv, cells, sort, judged, lamp,
  // kinds}, with
  // the profile's empty column when `profileShown`.
  unloadedRow(file, error, profileShown = false) {
    return JSON.parse(this.unloadedRowText(file, error, profileShown));
  }

  // unloadedRow() as its JSON text.
  unloadedRowText(file, error, profileShown = false) {
    return this.#callText("vx_report_unloaded", ["array", "string", "number"],
      [nameArgument(file), error, profileShown ? 1 : 0]);
  }

  // Rows (as reportRow() takes them, or {file, loadError}, each with the folder it came
  // from as its series, "" for a file on its own) judged as one game, as `vexmoor report
  // --series` does: {series: [{heading, continuous, rows}]}, a series for each folder and
  // one for the files on their own, numbered in the order each first comes; each series'
  // rows in the game's order, each as reportRow() gives it with the series' columns (and
  // the profile's verdict and column when profileText is not empty) and its "index" among
  // the rows given; or {error} for parameters the reload control rejects.
  judgeSeries(rows, parameters, profileText = "") {
    const steps = this.judgeSeriesSteps(rows, parameters, profileText);
    for (;;) {
      const step = steps.next();
      if (step.done) return step.value;
    }
  }

  // judgeSeries() in steps of about `slice` rows each (a generator: the page yields to the
  // browser between its steps, and its result is the generator's return value). The engine
  // holds one such judgement at a time: a step of another, or judgeSeries(), ends this one.
  * judgeSeriesSteps(rows, parameters, profileText = "", slice = 250) {
    this.module._vx_series_clear(this.#handle);
    for (let i = 0; i < rows.length; ++i) {
      const row = rows[i];
      const folder = row.series || "";
      const added = row.loadError
        ? this.#call("vx_series_add_unloaded", ["string", "array", "string"], [folder, nameArgument(row.file), row.loadError])
        : this.#call("vx_series_add", ["string", "array", "string", "string", "string", "string",
          "string", "string", "string"], [folder, nameArgument(row.file), row.fileTime, row.reading, parameters.days,
          parameters.sessions, parameters.minMinutes, parameters.separator, profileText]);
      if (added.error) return added;
      if ((i + 1) % slice === 0) yield;
    }
    const judged = this.#call("vx_series_judge", ["string", "string", "string", "string", "number"],
      [parameters.days, parameters.sessions, parameters.minMinutes, parameters.separator, profileText ? 1 : 0]);
    if (judged.error) return judged;
    const described = [];
    while (described.length < rows.length) {
      yield;
      const { rows: more } = this.#call("vx_series_rows", ["number", "number"], [described.length, slice]);
      if (more.length === 0) break;
      described.push(...more);
    }
    let next = 0;
    return { series: judged.series.map((part) => ({ ...part, rows: described.slice(next, next += part.rows) })) };
  }

  // Whether a name given to the page stands for a zip archive of saves (ending in .zip in
  // any case), which the page reads as a folder.
  isZipName(name) {
    return this.module.ccall("vx_is_zip_name", "number", ["string"], [name]) !== 0;
  }

  // Zip archives: each call takes the slices of the archive read so far ([{start, bytes}])
  // and may answer {need: {start, length}}, the bytes to read and give as well (zip-intake.mjs).

  // The saves of the zip archive `file` whose rows are named `name/PATH`: {saves: [{file,
  // series, fileTime, entry, bytes}], series, fault} or {error, series}.
  zipSaves(name, file, slices) {
    return this.#withSlices(slices, (place, length) => this.#call("vx_zip_saves",
      ["string", "number", "number", "number", "number"], [name, file.size, file.lastModified, place, length]));
  }

  // The row of an archive that the page could not read, as the command words it: {error,
  // series}; { changed: true } for one that changed while it was read.
  cannotReadArchive(name, error, { changed = false } = {}) {
    const reason = changed ? "" : reasonOf(error);
    return this.#call("vx_cannot_read_archive", ["string", "string", "number"], [name, reason, changed ? 1 : 0]);
  }

  // Loads the save of a listed entry (its token), named `file`, of the archive of
  // `archiveSize` bytes: what load() answers, or {error}.
  zipLoad(token, file, archiveSize, slices, separator) {
    return this.#withSlices(slices, (place, length) => this.#call("vx_zip_load",
      ["string", "array", "number", "number", "number", "string"],
      [token, nameArgument(file), archiveSize, place, length, separator]));
  }

  // The slices in the module's memory, as the engine takes them: each its start (8 bytes)
  // and length (4 bytes), little-endian, then its bytes.
  #withSlices(slices, call) {
    const length = slices.reduce((sum, slice) => sum + 12 + slice.bytes.length, 0);
    return this.#withMemory(length, (heap, place) => {
      const view = new DataView(heap.buffer);
      let at = place;
      for (const { start, bytes } of slices) {
        view.setUint32(at, start % 2 ** 32, true);
        view.setUint32(at + 4, Math.floor(start / 2 ** 32), true);
        view.setUint32(at + 8, bytes.length, true);
        heap.set(bytes, at + 12);
        at += 12 + bytes.length;
      }
    }, call);
  }

  // `length` bytes of the module's memory for one call, filled by fill(heap, place) first.
  #withMemory(length, fill, call) {
    const place = this.module._malloc(Math.max(1, length));
    if (!place) return { error: "Not enough memory" };
    try {
      fill(this.module.HEAPU8, place);
      return call(place, length);
    } finally {
      this.module._free(place);
    }
  }

  // The decoder alone, on memory of the module (for the benchmark).
  decompress(inPlace, inSize, outPlace, outCap) {
    return this.module._vx_decompress(inPlace, inSize, outPlace, outCap);
  }
}

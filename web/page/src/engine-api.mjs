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
    const place = this.module._malloc(Math.max(1, bytes.length));
    if (!place) return { error: "Not enough memory" };
    try {
      this.module.HEAPU8.set(bytes, place);
      return this.#call("vx_profile", ["string", "number", "number"], [name, place, bytes.length]);
    } finally {
      this.module._free(place);
    }
  }

  // A loaded save (its reading token, as load() gave it) against a profile's text that
  // readProfile() took: {profileName, profileOk, profileReasons}.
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
    return this.#callText("vx_report_row", ["string", "string", "string", "string", "string",
      "string", "string", "string"], [row.file, row.fileTime, row.reading, parameters.days,
      parameters.sessions, parameters.minMinutes, parameters.separator, profileText]);
  }

  // The message of a file that could not be read, as the command words it: "Cannot read
  // "NAME": REASON" (the reason an Error's message, or the error itself); { changed: true }
  // for a file that changed while it was read.
  cannotReadMessage(name, error, { changed = false } = {}) {
    const reason = changed ? "" : reasonOf(error);
    return this.#call("vx_cannot_read", ["string", "string", "number"], [name, reason, changed ? 1 : 0]).text;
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
    return this.#callText("vx_report_unloaded", ["string", "string", "number"],
      [file, error, profileShown ? 1 : 0]);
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
        ? this.#call("vx_series_add_unloaded", ["string", "string", "string"], [folder, row.file, row.loadError])
        : this.#call("vx_series_add", ["string", "string", "string", "string", "string", "string",
          "string", "string", "string"], [folder, row.file, row.fileTime, row.reading, parameters.days,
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

  // The decoder alone, on memory of the module (for the benchmark).
  decompress(inPlace, inSize, outPlace, outCap) {
    return this.module._vx_decompress(inPlace, inSize, outPlace, outCap);
  }
}

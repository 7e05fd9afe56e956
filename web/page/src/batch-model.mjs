// The referee's batch without the page: its rows in the order given and in the table's
// order, their judgement (again after a parameter or profile change), the series of one
// game, the kinds of rows the counts and the filter name, and the CSV. The saves are read
// by an EnginePool; the page draws what this holds.
import { savesColumns, seriesColumns } from "./table-columns.mjs";
import { archiveEntries } from "./zip-intake.mjs";

// The counts always list the three lights, the other kinds when a row has them.
const alwaysCounted = ["green", "yellow", "red"];

// The kinds a row counts under, as the engine gives them (a file that is not a whole save
// counts as that, never by a colour; failing the profile besides).
export const rowKinds = (row) => row.report.kinds;

export class Batch {
  // The saves in the order given, null until read: {index, file (the name the report
  // gives it), fileTime, source (the File: an archive's, for its entries), series, zip (an
  // archive's entry: zip-intake.mjs), reading | loadError, report}.
  rows = [];
  // The rows read, in the table's order; the same array for the batch's life.
  order = [];
  fresh = [];     // rows read but not yet put in the order
  waiting = 0;    // saves asked for and not yet answered
  profile = null;  // the competition's profile: {choice, name, file, text}
  sort = { column: null, ascending: true };
  filter = null;   // the kind of row shown alone (rowKinds), or every row
  refereeColumns = new Set();  // the referee's columns shown besides the report's
  listing = 0;     // additions waiting for an archive's saves to be listed
  #engine;
  #pool;
  #onRow;
  #onListed;
  #reads = new AbortController();  // the requests of the saves asked for since the last stop
  #additions = Promise.resolve();  // the additions that list archives, in their order
  #rejudgeNext = -1;
  #changes = 0;        // counts every change of the rows or their judgement
  #series = null;      // the series judged last: {changes, parts}
  #seriesRun = null;   // the series being judged in slices: {changes, rows, steps}

  // judgedWith: the parameters the rows are judged with (the reload control took them);
  // onRow() is told of each row read, onListed() of each addition whose archives are listed.
  constructor(engine, pool, { judgedWith, onRow = () => {}, onListed = () => {} }) {
    this.#engine = engine;
    this.#pool = pool;
    this.#onRow = onRow;
    this.#onListed = onListed;
    this.judgedWith = judgedWith;
    this.kindNames = engine.rowKinds();  // {kinds: [[kind, English, Russian]...], all}
    this.setColumns();
  }

  get profileText() {
    return this.profile ? this.profile.text : "";
  }

  get busy() {
    return this.waiting > 0 || this.listing > 0;
  }

  // The columns after a change of profile or of the referee's columns: every row is
  // judged again for them, and a sort by a column gone ends.
  setColumns() {
    this.columns = this.#engine.reportColumns(Boolean(this.profile));
    this.seriesColumns = this.#engine.reportColumns(Boolean(this.profile), true);
    this.shown = savesColumns(this.columns, this.refereeColumns);
    this.seriesShown = seriesColumns(this.seriesColumns);
    if (!this.shown.some((column) => column.key === this.sort.column)) this.sort = { column: null, ascending: true };
    for (const row of this.rows) if (row) this.judgeRow(row);
  }

  // Adds saves ({file, name, series}) after those there, in the order given, and asks the
  // pool for them. A folder's saves are one series, the saves chosen or dropped as files
  // one more (""). A zip archive ({file, name, archive: true}) stands for its saves, listed
  // first (archiveEntries: each folder in it a series); they keep their place among the
  // others, and what comes after waits for them.
  add(entries) {
    const signal = this.#reads.signal;
    this.#pool.fitTo?.(this.rows.length + entries.length);
    if (this.listing === 0 && !entries.some((entry) => entry.archive)) {
      for (const entry of entries) this.#ask(entry, signal);
      return;
    }
    this.listing += 1;
    this.#additions = this.#additions.then(async () => {
      for (const entry of entries) {
        if (signal.aborted) break;
        const saves = entry.archive ? await archiveEntries(this.#engine, entry.file, entry.name) : [entry];
        if (signal.aborted) break;
        if (entry.archive) this.#pool.fitTo?.(this.rows.length + saves.length);  // its saves counted now
        for (const save of saves) this.#ask(save, signal);
      }
    }).finally(() => {
      this.listing -= 1;
      this.#onListed();
    });
  }

  // One save's row asked of the pool; an archive's own row (entry.error) is there at once.
  #ask({ file, name, series = "", fileTime, zip, error }, signal) {
    const index = this.rows.length;
    this.rows.push(null);
    this.waiting += 1;
    if (error) {
      this.#addRow(index, { file: name, fileTime: fileTime || "", error }, null, file, series);
      return;
    }
    const sent = {};
    const request = () => {
      Object.assign(sent, { judgedWith: this.judgedWith, profile: this.profile });
      return { kind: "read", file, name, zip, fileTime, parameters: this.judgedWith, profileText: this.profileText };
    };
    this.#pool.read(file, request, { signal, archived: Boolean(zip) }).then((answer) => {
      if (signal.aborted) return;
      const current = sent.judgedWith === this.judgedWith && sent.profile === this.profile;
      this.#addRow(index, answer.row, current ? JSON.parse(answer.report) : null, file, series, zip);
    }, (failure) => {
      if (signal.aborted) return;
      // No answer from the engine: the row says why, as the report gives a file it
      // could not read.
      const failed = { file: name, fileTime: fileTime ?? this.#engine.fileTime(file.lastModified),
        error: this.#engine.cannotReadMessage(name, failure) };
      this.#addRow(index, failed, null, file, series, zip);
    });
  }

  // A row as the worker read it, with its report when the worker judged it with the
  // parameters and the profile that hold now; source is the file read, for its date and
  // to expand it again for "Save expanded".
  #addRow(index, answer, report, source, series, zip) {
    this.waiting -= 1;
    const { file, fileTime, error, reading } = answer;
    const row = error ? { index, file, fileTime, source, series, zip, loadError: error, report }
      : { index, file, fileTime, source, series, zip, reading, report };
    if (!report) this.judgeRow(row);
    this.#changes += 1;
    this.rows[index] = row;
    this.fresh.push(row);
    this.#onRow(row);
  }

  // Stops the batch: the rows read so far stay.
  cancel() {
    this.#changes += 1;
    this.#stopReads();
    const kept = this.rows.filter(Boolean);
    kept.forEach((row, i) => { row.index = i; });
    this.rows = kept;
  }

  clear() {
    this.#changes += 1;
    this.#stopReads();
    this.#pool.fitTo?.(0);
    this.rows = [];
    this.order.length = 0;
    this.fresh = [];
    this.filter = null;
  }

  #stopReads() {
    this.#reads.abort();
    this.#reads = new AbortController();
    this.waiting = 0;
  }

  // The row's forms come from the engine, as `vexmoor report` writes them. While the
  // parameters are rejected, rows are judged with those taken last (the error stands
  // above); a row whose own numbers the reload control cannot judge keeps its statistics
  // and gets the error instead of a verdict, as `vexmoor report` gives it.
  // With a profile chosen, every row has its column and a loaded row its verdict.
  judgeRow(row) {
    this.#changes += 1;
    row.report = row.loadError
      ? this.#engine.unloadedRow(row.file, row.loadError, Boolean(this.profileText))
      : this.#engine.reportRow(row, this.judgedWith, this.profileText);
  }

  // The order of the table: as given, or by a column (by its text, or by the values the
  // engine gives, a row without one first); unread saves last.
  compare(a, b) {
    const { column, ascending } = this.sort;
    if (!column) return a.index - b.index;
    const failedA = Boolean(a.loadError);
    const failedB = Boolean(b.loadError);
    if (failedA || failedB) return failedA === failedB ? a.index - b.index : failedA ? 1 : -1;
    const shown = this.shown.find((c) => c.key === column);
    const key = (r) => (shown.byText ? r.report.cells[shown.report] : r.report.sort[shown.report] ?? -Infinity);
    const x = key(a);
    const y = key(b);
    const order = x < y ? -1 : x > y ? 1 : 0;
    return (ascending ? order : -order) || a.index - b.index;
  }

  sortOrder() {
    this.order.sort((a, b) => this.compare(a, b));
  }

  // A click on a column: sorted by it, the other way when it already was.
  sortBy(column) {
    this.sort = { column, ascending: this.sort.column === column ? !this.sort.ascending : true };
    this.sortOrder();
  }

  // Whether the order depends on the verdicts, which a new judgement changes.
  get sortedByVerdict() {
    return this.sort.column === "light" || this.sort.column === "maxReloads";
  }

  // Puts the fresh rows in their place in the order (by binary search: the order is
  // sorted); placed(row, at) is told of each, once order[at] is the row.
  placeFresh(placed = () => {}) {
    const fresh = this.fresh.filter((row) => this.rows[row.index] === row);
    this.fresh = [];
    fresh.sort((a, b) => this.compare(a, b));
    for (const row of fresh) {
      let low = 0;
      let high = this.order.length;
      while (low < high) {
        const mid = (low + high) >> 1;
        if (this.compare(this.order[mid], row) < 0) low = mid + 1;
        else high = mid;
      }
      this.order.splice(low, 0, row);
      placed(row, low);
    }
    return fresh.length;
  }

  // A parameter edit judges the rows again in slices (rejudgeSlice), so that a keystroke
  // is answered at once: true when no pass was running, so the caller starts slicing.
  startRejudge(parameters) {
    this.#changes += 1;
    this.judgedWith = parameters;
    const idle = this.#rejudgeNext < 0;
    this.#rejudgeNext = 0;
    return idle;
  }

  get rejudging() {
    return this.#rejudgeNext >= 0;
  }

  // Judges rows again until the deadline (of performance.now()); changed(row, before) is
  // told of each. True when every row is judged.
  rejudgeSlice(deadline, changed = () => {}) {
    while (this.#rejudgeNext >= 0 && this.#rejudgeNext < this.rows.length) {
      const row = this.rows[this.#rejudgeNext++];
      if (row && row.report && !row.loadError) {
        const before = row.report;
        this.judgeRow(row);
        changed(row, before);
      }
      if (performance.now() > deadline) return false;
    }
    this.#rejudgeNext = -1;
    return true;
  }

  shownByFilter(row) {
    return !this.filter || rowKinds(row).includes(this.filter);
  }

  // The counts line: [kind, count, English, Russian] for every row ("all") and each kind
  // (the three lights always, the other kinds when a row has them); none without rows.
  counts() {
    const rows = this.rows.filter(Boolean);
    const { kinds, all } = this.kindNames;
    const counts = new Map(kinds.map(([kind]) => [kind, 0]));
    for (const row of rows) for (const kind of rowKinds(row)) counts.set(kind, counts.get(kind) + 1);
    return rows.length === 0 ? [] : [["all", rows.length, ...all],
      ...kinds.filter(([kind]) => counts.get(kind) > 0 || alwaysCounted.includes(kind))
        .map(([kind, english, russian]) => [kind, counts.get(kind), english, russian])];
  }

  // "Check as one game": the rows as the engine puts them in series (one per folder and
  // one of the files, in the order in which each first comes) and judges them, as `vexmoor
  // report --series` does, each in the game's order: [{heading, rows}].
  series() {
    return this.seriesSlice(Infinity);
  }

  // series() judged in slices until the deadline (of performance.now()), so that thousands
  // of rows never hold the page for long: the series, once judged for the rows as they
  // are now, else null (the next call goes on from there, or starts again when the rows
  // changed meanwhile). Judged series are kept until the rows change.
  seriesSlice(deadline) {
    if (this.#series?.changes === this.#changes) return this.#series.parts;
    if (this.#seriesRun?.changes !== this.#changes) {
      const rows = this.rows.filter(Boolean);
      this.#seriesRun = { changes: this.#changes, rows,
        steps: this.#engine.judgeSeriesSteps(rows, this.judgedWith, this.profileText) };
    }
    const { rows, steps } = this.#seriesRun;
    for (;;) {
      const step = steps.next();
      if (step.done) {
        this.#seriesRun = null;
        const judged = step.value;
        const parts = judged.error ? [{ heading: judged.error, rows: [] }]
          : judged.series.map((part) => ({ heading: part.heading,
            rows: part.rows.map((report) => ({ ...rows[report.index], report })) }));
        this.#series = { changes: this.#changes, parts };
        return parts;
      }
      if (performance.now() > deadline) return null;
    }
  }

  // Whether series are being judged in slices.
  get judgingSeries() {
    return this.#seriesRun !== null;
  }

  // The CSV: the saves in the order given, whatever the table's order; as one game,
  // series after series in the game's order, as `vexmoor report --series --csv` writes them.
  csv(asSeries) {
    const rows = asSeries ? this.series().flatMap((part) => part.rows) : this.rows.filter(Boolean);
    return (asSeries ? this.seriesColumns : this.columns).csvHeader + rows.map((r) => r.report.csv).join("");
  }
}

// The referee's desk: the batch of saves (batch-model.mjs) in its table (table-view.mjs),
// as the saves or as one game's series, with its progress, counts, columns, Cancel,
// Clear and Download CSV.
import { Batch } from "./batch-model.mjs";
import { CountsLine, renderColumnChoices } from "./desk-controls.mjs";
import { $, download } from "./dom.mjs";
import { textBytes } from "./engine-api.mjs";
import { TableView } from "./table-view.mjs";
import { plain, words } from "./words.mjs";

// While a batch streams in below the rows in view, the table, its counts and the
// progress are drawn a few times a second, not at every frame: each drawing costs the
// page a layout, and the frames between stay free for a keystroke.
const drawEvery = 150;  // milliseconds

export class Desk {
  #engine;
  #pool;
  #fields;
  #announcer;
  #settings;
  #batch;
  #view;
  #counts = new CountsLine($("counts"));
  #oneGame = false;  // "Check as one game": the rows as series, as `vexmoor report --series`
  #saves;            // what the table shows of the saves, and of the series
  #series;
  #drawTimer = 0;
  #drawFrame = 0;
  #lastDraw = -Infinity;
  #lastDone = -1;

  // openRow(row) shows a row's save in the upper card.
  constructor({ engine, pool, fields, announcer, settings, openRow }) {
    this.#engine = engine;
    this.#pool = pool;
    this.#fields = fields;
    this.#announcer = announcer;
    this.#settings = settings;
    const batch = new Batch(engine, pool, { judgedWith: fields.read(), onRow: () => this.#scheduleDraw(),
      onListed: () => this.#scheduleDraw() });
    this.#batch = batch;
    this.#view = new TableView({ table: $("table"), rest: $("tableRest"), wrap: $("tablewrap"), empty: $("tableEmpty") });
    const shown = (row) => batch.shownByFilter(row);
    this.#saves = { get columns() { return batch.shown; }, get sort() { return batch.sort; }, rows: batch.order,
      shown, get filtered() { return Boolean(batch.filter); }, onOpen: openRow,
      onSort: (key) => { batch.sortBy(key); this.#view.redraw(); } };
    // The series are judged in slices of 8 ms between frames (a task of thousands of rows
    // would hold the page), and drawn once judged.
    this.#series = { get columns() { return batch.seriesShown; }, shown,
      get filtered() { return Boolean(batch.filter); },
      groups: () => batch.seriesSlice(performance.now() + 8), onDrawn: () => this.showPending() };
    $("cancelBatch").addEventListener("click", () => {
      batch.cancel();
      this.#showState();
    });
    $("clearBatch").addEventListener("click", () => this.#clear());
    $("oneGame").addEventListener("change", () => this.#showOneGame($("oneGame").checked));
    $("downloadCsv").addEventListener("click", () => this.#downloadCsv());
  }

  // What the last visit kept: the parameters the fields hold when the reload control
  // takes them, the referee's columns and the profile.
  restore({ columns, profile }) {
    const batch = this.#batch;
    if (!this.#engine.checkParameters(this.#fields.read()).error) batch.judgedWith = this.#fields.read();
    batch.refereeColumns = new Set((columns || []).filter((key) => batch.columns.refereeKeys.includes(key)));
    batch.profile = profile;
    this.#renderColumnChoices();
    this.#rebuild();
  }

  // Saves ({file, name, series}) and zip archives ({file, name, archive: true}) join the
  // table after those there.
  add(entries) {
    if (entries.length === 0) return;
    this.#batch.add(entries);
    this.showPending(true);
    this.#scheduleDraw();
  }

  setProfile(profile) {
    this.#batch.profile = profile;
    this.#rebuild();
  }

  // A parameter edit judges the rows again in slices between frames, so a keystroke is
  // answered at once; only the cells that changed are drawn again.
  parametersChanged() {
    const taken = this.#fields.read();
    if (this.#engine.checkParameters(taken).error) {
      $("downloadCsv").disabled = true;
      return;
    }
    if (this.#batch.startRejudge(taken)) setTimeout(() => this.#rejudgeSlice(), 0);
  }

  // The requests the workers have not answered, the rows read but not yet drawn, the
  // additions whose archives are being listed and the series being judged (one), for
  // scripts that wait for the page (body[data-pending]): written at once when it becomes or
  // stops being 0, else with the batch's drawing.
  showPending(now = false) {
    const text = String(this.#pool.pending + this.#batch.fresh.length + this.#batch.listing +
      (this.#view.judging ? 1 : 0));
    if (now || text === "0" || document.body.dataset.pending === "0") document.body.dataset.pending = text;
    document.body.dataset.workers = String(this.#pool.size);  // for scripts that measure the page
  }

  #content() {
    return this.#oneGame ? this.#series : this.#saves;
  }

  // The whole table again, after a change of its columns (a profile, the referee's).
  #rebuild() {
    this.#batch.setColumns();
    this.#batch.sortOrder();
    this.#view.forget();
    this.#view.show(this.#content());
    this.#showState();
  }

  // The referee's columns are chosen for the table of saves, so their chooser rests
  // while the series are shown.
  #showOneGame(oneGame) {
    this.#oneGame = oneGame;
    for (const box of $("columnChoices").querySelectorAll("input")) box.disabled = oneGame;
    if (!oneGame) this.#batch.sortOrder();
    this.#view.show(this.#content());
    this.showPending(true);
  }

  // The choice is kept for the next visit.
  #renderColumnChoices() {
    const chosen = this.#batch.refereeColumns;
    renderColumnChoices($("columnChoices"), this.#batch.columns, chosen, this.#oneGame, (key, checked) => {
      if (checked) chosen.add(key);
      else chosen.delete(key);
      this.#settings.remember({ columns: [...chosen] });
      this.#rebuild();
    });
  }

  #clear() {
    this.#batch.clear();
    this.#view.clear();
    this.#lastDone = -1;
    this.#showState();
  }

  // The batch's end is drawn at the next frame.
  #scheduleDraw() {
    if (this.#drawFrame) return;
    const wait = this.#batch.busy && this.#view.full ? this.#lastDraw + drawEvery - performance.now() : 0;
    if (this.#drawTimer && wait > 0) return;
    clearTimeout(this.#drawTimer);
    const draw = () => {
      this.#drawTimer = 0;
      this.#drawFrame = requestAnimationFrame(() => {
        this.#drawFrame = 0;
        this.#lastDraw = performance.now();
        const placed = this.#batch.placeFresh((row, at) => this.#view.inserted(row, at));
        this.#view.refresh(placed, this.#batch.order.length === 0);
        this.#showState();
      });
    };
    if (wait > 0) this.#drawTimer = setTimeout(draw, wait);
    else draw();
  }

  #showState() {
    const batch = this.#batch;
    const total = batch.rows.length;
    const done = total - batch.waiting;
    $("batchProgress").hidden = total === 0;
    $("cancelBatch").disabled = !batch.busy;
    $("clearBatch").disabled = total === 0;
    $("downloadCsv").disabled = batch.busy || total === 0 || Boolean(this.#engine.checkParameters(this.#fields.read()).error);
    this.#showCounts();
    this.showPending(true);
    if (done === this.#lastDone && $("progress").max === Math.max(total, 1)) return;
    this.#lastDone = done;
    $("progress").max = Math.max(total, 1);
    $("progress").value = done;
    const read = batch.rows.filter(Boolean).length;
    if (batch.busy) {
      $("progressText").textContent = plain(`${done} of ${total}`, `${done} из ${total}`);
    } else if (total > 0) {
      const english = `${read} ${read === 1 ? "save" : "saves"} read`;
      $("progressText").replaceChildren(words(english, `прочитано: ${read}`));
      this.#announcer.say(plain(english, `прочитано: ${read}`));
    }
  }

  #showCounts() {
    const batch = this.#batch;
    this.#counts.show(batch.counts(), batch.filter, (kind) => {
      batch.filter = kind === "all" || batch.filter === kind ? null : kind;
      this.#view.filterChanged();
      this.#showCounts();
    });
  }

  #rejudgeSlice(all = false) {
    const view = this.#view;
    if (!this.#batch.rejudgeSlice(all ? Infinity : performance.now() + 8, (row, before) => view.updateRow(row, before))) {
      setTimeout(() => this.#rejudgeSlice(), 0);
      return;
    }
    if (this.#batch.sortedByVerdict) {
      this.#batch.sortOrder();
      view.redraw();
    }
    view.judged();
    this.#showState();
  }

  #downloadCsv() {
    if (this.#batch.rejudging) this.#rejudgeSlice(true);
    // The names' bytes as the archives hold them, as the command writes them.
    download(new Blob([textBytes(this.#batch.csv(this.#oneGame))], { type: "text/csv" }), "vexmoor-report.csv");
  }
}

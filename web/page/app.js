"use strict";
// The page: one save in the upper card, as the desktop window shows it; many saves in the
// table below, as `vexmoor report` lists them. Files are read by workers (one for single
// saves, a pool for batches); the reload control runs here, at every keystroke, on the
// page's own copy of the engine. Every text is in English and Russian, the Russian marked
// lang="ru"; the words of the save's facts come from the engine.

/* global openVexmoorEngine */

(function start() {
  const $ = (id) => document.getElementById(id);

  // A browser that cannot run the engine (no WebAssembly, or none with exceptions) gets one
  // sentence; every control stays disabled.
  function cannotStart() {
    const startup = $("startup");
    startup.className = "startup failed";
    startup.setAttribute("role", "alert");
    startup.replaceChildren(words(
      "This page needs a browser from 2022 or later: Chrome or Edge 95, Firefox 100, Safari 15.2 or newer.",
      "Этой странице нужен браузер 2022 года или новее: Chrome или Edge 95, Firefox 100, Safari 15.2 или новее."));
    document.body.dataset.ready = "failed";
  }

  if (typeof WebAssembly !== "object" || typeof Worker !== "function") {
    cannotStart();
    return;
  }
  main().catch(cannotStart);

  // "English (Russian)" with the Russian marked as such; the English alone when the Russian
  // is empty or the same.
  function words(english, russian) {
    const fragment = document.createDocumentFragment();
    fragment.append(english);
    if (russian && russian !== english) {
      const ru = document.createElement("span");
      ru.lang = "ru";
      ru.textContent = russian;
      fragment.append(" (", ru, ")");
    }
    return fragment;
  }
  const both = (pair) => words(pair[0], pair[1]);
  const plain = (english, russian) => (russian && russian !== english ? `${english} (${russian})` : english);

  async function main() {
    const parameterFields = [$("days"), $("sessions"), $("minMinutes")];
    const resultFields = ["turn", "year", "playTime", "reloads", "sessionTime", "reloadPercent"];

    // The decimal separator of the browser's language, as the window takes the system's.
    const separator = new Intl.NumberFormat(navigator.language).formatToParts(1.5)
      .find((part) => part.type === "decimal")?.value || ".";
    $("sessions").value = `1${separator}5`;

    const engine = await openVexmoorEngine();
    let columns = engine.reportColumns();  // the report's, with the profile's when one is chosen
    const workerUrl = URL.createObjectURL(new Blob([["engine-source", "engine-api", "worker-source"]
      .map((id) => $(id).textContent).join("\n;\n")], { type: "text/javascript" }));

    // --- workers ------------------------------------------------------------------------

    const pending = new Map();
    let nextId = 1;
    // The requests the workers have not answered and the rows read but not yet drawn, for
    // scripts that wait for the page: written at once when it becomes or stops being 0,
    // else with the batch's drawing.
    const showPending = (now = false) => {
      const text = String(pending.size + state.fresh.length);
      if (now || text === "0" || document.body.dataset.pending === "0") document.body.dataset.pending = text;
    };

    function startWorker() {
      const worker = new Worker(workerUrl);
      const entry = { worker, busy: 0, bytes: 0 };
      worker.onmessage = (event) => {
        const message = event.data;
        const handlers = pending.get(message.id);
        if (!handlers) return;
        pending.delete(message.id);
        entry.busy -= 1;
        entry.bytes -= handlers.bytes;
        if (message.kind === "failed") handlers.reject(new Error(message.message));
        else handlers.resolve(message);
        queueMicrotask(() => showPending());  // after the answer's row joined state.fresh
        pump();
      };
      return entry;
    }

    function ask(entry, request) {
      const id = nextId++;
      const bytes = request.file.size;
      entry.busy += 1;
      entry.bytes += bytes;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject, bytes });
        showPending();
        entry.worker.postMessage({ ...request, id, separator });
      });
    }

    // Single saves have a worker of their own, so one picked during a batch is shown at once;
    // it starts with the first of them, so that a referee's batch does not pay for it.
    let single = null;
    const pool = Array.from({ length: Math.max(1, Math.min(navigator.hardwareConcurrency || 2, 8)) },
      startWorker);

    // --- errors and the reload control -------------------------------------------------

    function showError(message, field) {
      $("error").textContent = engine.errorText(message);
      for (const f of parameterFields) f.removeAttribute("aria-invalid");
      if (field) field.setAttribute("aria-invalid", "true");
      $("light").classList.add("stale");
    }

    function clearError() {
      $("error").textContent = "";
      for (const f of parameterFields) f.removeAttribute("aria-invalid");
      $("light").classList.remove("stale");
    }

    function parameters() {
      return { days: $("days").value, sessions: $("sessions").value,
        minMinutes: $("minMinutes").value, separator };
    }

    let announced = "";
    function announce(text) {
      if (text === announced) return;
      announced = text;
      $("announce").textContent = text;
    }

    // Runs the reload control for the save on show (none yet: no playing time, no reloads).
    // A rejected parameter leaves the allowance and the light as they were. A file that is
    // not a whole save never shows a colour: the lamp stays neutral with the reason.
    function judgeSave(field) {
      const save = state.save;
      const facts = save ? save.facts : { playSeconds: 0, reloads: 0 };
      const verdict = engine.judge(parameters(), facts.playSeconds, facts.reloads, $("edited").checked);
      if (verdict.error) {
        showError(verdict.error, field);
        return;
      }
      clearError();
      $("maxReloads").textContent = verdict.maxReloadsText;
      const notWhole = save && save.facts.notWhole;
      const light = notWhole ? "none" : verdict.light;
      const meaning = notWhole || verdict.meaning;
      $("light").classList.toggle("notwhole", Boolean(notWhole));
      if ($("light").dataset.light !== light || $("lightMeaning").textContent !== plain(...meaning)) {
        $("light").dataset.light = light;
        $("lightMeaning").replaceChildren(both(meaning));
      }
      announce(notWhole ? plain(...notWhole)
        : meaning[0] ? `${plain(...verdict.colour)}: ${plain(...meaning)}` : "");
    }

    function onParameterChange(event) {
      judgeSave(event.target);
      scheduleRejudge();
      if (!engine.checkParameters(parameters()).error) remember({ parameters: portableParameters() });
    }
    for (const field of parameterFields) {
      field.addEventListener("input", onParameterChange);
      field.addEventListener("blur", onParameterChange);
    }
    $("edited").addEventListener("change", () => judgeSave(null));

    // --- one save -----------------------------------------------------------------------

    const state = {
      save: null,        // {name, facts, image (null until read), file}
      rows: [],          // the table in the order given: {index, file, fileTime, source, reading | loadError, report, tr}
      order: [],         // the rows on show, in the table's order
      fresh: [],         // rows read but not yet drawn
      queue: [],         // saves of the batch not yet asked for: {index, file, name}
      reading: 0,        // saves of the batch asked for and not yet answered
      serial: 0,         // answers of an earlier (cleared or cancelled) batch are dropped
      judgedWith: parameters(),
      sort: { column: null, ascending: true },
      seriesOf: new Map(),  // a row's series (its folder, "" for files) by its index
      oneGame: false,       // "Check as one game": the rows as series, as `vexmoor report --series`
      profile: null,     // the competition's profile: {choice, name, file, text}
      filter: null,      // the kind of row shown alone (rowKinds), or every row
      refereeColumns: new Set(),  // the referee's columns shown besides the report's
    };

    async function loadSave(file) {
      const placeholder = $("fileName").dataset.placeholder === "true";
      $("fileName").textContent = `${file.name} …`;
      single ||= startWorker();
      const answer = await ask(single, { kind: "load", file, name: file.name });
      const result = answer.result;
      if (result.error) {
        if (state.save) $("fileName").textContent = state.save.name;
        else $("fileName").replaceChildren(...placeholderText.map((n) => n.cloneNode(true)));
        $("fileName").dataset.placeholder = String(placeholder && !state.save);
        $("loadError").textContent = engine.errorText(result.error);
        return;
      }
      showSave({ name: file.name, facts: result, image: null, file });
    }

    // Shows a save in the upper card: one just loaded, or a row of the table, whose facts
    // the engine gives again from what the batch read. The expanded image is read only when
    // it is to be saved: a save of 12 MB is shown without copying it to the page.
    function showSave(save) {
      const result = save.facts;
      const file = save.file;
      $("loadError").textContent = "";
      state.save = save;
      $("fileName").textContent = save.name;
      $("fileName").dataset.placeholder = "false";
      $("fileName").classList.remove("placeholder");
      $("fileDate").textContent = dateText(file.lastModified);
      const texts = [result.turnText, result.yearText, result.playText, result.reloadsText,
        result.sessionText, result.percentText];
      resultFields.forEach((id, i) => { $(id).textContent = texts[i]; });
      $("edited").checked = result.edited;
      $("saveExpanded").disabled = false;
      showDetails(result.details);
      judgeSave(null);
      showProfileVerdict();
      document.body.dataset.shown = String(Number(document.body.dataset.shown || 0) + 1);
    }
    const placeholderText = Array.from($("fileName").childNodes, (n) => n.cloneNode(true));

    // The referee's facts of the loaded save, in the engine's words (one element
    // "detail-KEY" each).
    function showDetails(details) {
      $("facts").replaceChildren(...details.flatMap(([key, label, value]) => {
        const dt = document.createElement("dt");
        dt.append(both(label));
        const dd = document.createElement("dd");
        dd.id = `detail-${key}`;
        dd.append(both(value));
        return [dt, dd];
      }));
    }

    // The date as the browser's language writes it, of the file time the engine gives (the
    // even second the program keeps, local "yyyy-MM-ddTHH:mm:ss", which Date reads as local).
    function dateText(lastModified) {
      return new Date(engine.fileTime(lastModified)).toLocaleString(navigator.language);
    }

    $("file").addEventListener("change", () => {
      const file = $("file").files[0];
      if (file) loadSave(file);
      $("file").value = "";
    });

    $("saveExpanded").addEventListener("click", async () => {
      const save = state.save;
      if (!save) return;
      if (!save.image) {
        single ||= startWorker();
        const answer = await ask(single, { kind: "load", file: save.file, name: save.file.name, image: true });
        if (answer.result.error) {
          $("loadError").textContent = engine.errorText(answer.result.error);
          return;
        }
        save.image = new Uint8Array(answer.image);
      }
      download(new Blob([save.image], { type: "application/octet-stream" }), save.file.name);
    });

    function download(blob, name) {
      const url = URL.createObjectURL(blob);
      const link = document.createElement("a");
      link.href = url;
      link.download = name;
      document.body.append(link);
      link.click();
      link.remove();
      setTimeout(() => URL.revokeObjectURL(url), 60000);
    }

    // A print holds the details too.
    let detailsWereOpen = false;
    window.addEventListener("beforeprint", () => {
      detailsWereOpen = $("details").open;
      $("details").open = true;
    });
    window.addEventListener("afterprint", () => { $("details").open = detailsWereOpen; });

    // --- many saves ---------------------------------------------------------------------

    // Each pool worker has up to six saves at a time (and 32 MB of them, but always one):
    // the browser reads the next while its engine analyses one, and it has work while the
    // page is busy drawing.
    const savesPerWorker = 6;
    const bytesPerWorker = 32 << 20;
    const roomFor = (entry, file) => entry.busy === 0 ||
      (entry.busy < savesPerWorker && entry.bytes + file.size <= bytesPerWorker);
    function pump() {
      for (const entry of pool) {
        while (state.queue.length > 0 && roomFor(entry, state.queue[0].file)) {
          const { index, file, name } = state.queue.shift();
          const serial = state.serial;
          state.reading += 1;
          const judgedWith = state.judgedWith;
          const profile = state.profile;
          ask(entry, { kind: "read", file, name, parameters: judgedWith,
            profileText: profile ? profile.text : "" }).then((message) => {
            if (serial !== state.serial) return;
            state.reading -= 1;
            const current = judgedWith === state.judgedWith && profile === state.profile;
            addRow(index, message.row, current ? JSON.parse(message.report) : null, file);
          }, () => {
            if (serial === state.serial) state.reading -= 1;
          });
        }
      }
      scheduleDraw();
    }

    // Adds saves to the table (after those there), in the order given.
    function addSaves(entries) {
      if (entries.length === 0) return;
      for (const { file, name, series } of entries) {
        // A folder's saves are one series, the saves chosen or dropped as files one more.
        state.seriesOf.set(state.rows.length, series ?? "");
        state.queue.push({ index: state.rows.length, file, name });
        state.rows.push(null);
      }
      pump();
    }

    function batchBusy() {
      return state.queue.length > 0 || state.reading > 0;
    }

    // The row's forms come from the engine, as `vexmoor report` writes them. While the
    // parameters are rejected, rows are judged with those taken last (the error stands
    // above); a row whose own numbers the reload control cannot judge keeps its statistics
    // and gets the error instead of a verdict, as `vexmoor report` gives it.
    // With a profile chosen, every row has its column and a loaded row its verdict.
    function judgeRow(row) {
      const profileText = state.profile ? state.profile.text : "";
      row.report = row.loadError
        ? engine.unloadedRow(row.file, row.loadError, Boolean(profileText))
        : engine.reportRow(row, state.judgedWith, profileText);
    }

    // A row as the worker read it, with its report when the worker judged it with the
    // parameters and the profile that hold now; source is the file read, for its date and
    // to expand it again for "Save expanded".
    function addRow(index, answer, report, source) {
      const { file, fileTime, error, reading } = answer;
      const row = error ? { index, file, fileTime, source, loadError: error, report }
        : { index, file, fileTime, source, reading, report };
      if (!report) judgeRow(row);
      row.series = state.seriesOf.get(index);
      state.rows[index] = row;
      state.fresh.push(row);
      scheduleDraw();
    }

    // While a batch streams in below the rows in view, the table, its counts and the
    // progress are drawn a few times a second, not at every frame: each drawing costs the
    // page a layout, and the frames between stay free for a keystroke.
    // The batch's end is drawn at the next frame.
    const drawEvery = 150;  // milliseconds
    let drawTimer = 0;
    let drawFrame = 0;
    let lastDraw = -Infinity;
    function scheduleDraw() {
      if (drawFrame) return;
      const wait = batchBusy() && drawn >= drawLimit ? lastDraw + drawEvery - performance.now() : 0;
      if (drawTimer && wait > 0) return;
      clearTimeout(drawTimer);
      const draw = () => {
        drawTimer = 0;
        drawFrame = requestAnimationFrame(() => {
          drawFrame = 0;
          lastDraw = performance.now();
          drawFresh();
          drawSeries();
          showBatchState();
        });
      };
      if (wait > 0) drawTimer = setTimeout(draw, wait);
      else draw();
    }

    let lastDone = -1;
    function showBatchState() {
      const done = state.rows.length - state.queue.length - state.reading;
      const total = state.rows.length;
      const busy = batchBusy();
      $("batchProgress").hidden = total === 0;
      $("cancelBatch").disabled = !busy;
      $("clearBatch").disabled = total === 0;
      $("downloadCsv").disabled = busy || total === 0 || Boolean(engine.checkParameters(parameters()).error);
      renderCounts();
      showPending(true);
      if (done === lastDone && $("progress").max === Math.max(total, 1)) return;
      lastDone = done;
      $("progress").max = Math.max(total, 1);
      $("progress").value = done;
      const read = state.rows.filter(Boolean).length;
      if (busy) {
        $("progressText").textContent = plain(`${done} of ${total}`, `${done} из ${total}`);
      } else if (total > 0) {
        const text = plain(`${read} ${read === 1 ? "save" : "saves"} read`, `прочитано: ${read}`);
        $("progressText").replaceChildren(words(`${read} ${read === 1 ? "save" : "saves"} read`,
          `прочитано: ${read}`));
        announce(text);
      }
    }

    // Stops the batch: the rows read so far stay.
    $("cancelBatch").addEventListener("click", () => {
      state.serial += 1;
      state.queue = [];
      state.reading = 0;
      const kept = state.rows.filter(Boolean);
      kept.forEach((row, i) => { row.index = i; });
      state.rows = kept;
      showBatchState();
    });

    $("clearBatch").addEventListener("click", () => {
      state.serial += 1;
      state.queue = [];
      state.reading = 0;
      state.rows = [];
      state.order = [];
      state.fresh = [];
      state.seriesOf = new Map();
      state.filter = null;
      $("table").tBodies[0].replaceChildren();
      drawn = 0;
      drawLimit = rowsPerStep;
      sizeRest();
      $("tableEmpty").hidden = false;
      lastDone = -1;
      showBatchState();
    });

    // --- re-judging --------------------------------------------------------------------

    // A parameter edit judges the rows again in slices between frames, so a keystroke is
    // answered at once; only the cells that changed are drawn again.
    let rejudgeNext = -1;
    function scheduleRejudge() {
      const taken = parameters();
      if (engine.checkParameters(taken).error) {
        $("downloadCsv").disabled = true;
        return;
      }
      state.judgedWith = taken;
      const idle = rejudgeNext < 0;
      rejudgeNext = 0;
      if (idle) setTimeout(rejudgeSlice, 0);
    }

    function rejudgeSlice(all = false) {
      const deadline = performance.now() + 8;
      while (rejudgeNext >= 0 && rejudgeNext < state.rows.length) {
        const row = state.rows[rejudgeNext++];
        if (row && row.report && !row.loadError) {
          const before = row.report;
          judgeRow(row);
          if (row.tr) updateCells(row, before);
        }
        if (!all && performance.now() > deadline) {
          setTimeout(rejudgeSlice, 0);
          return;
        }
      }
      rejudgeNext = -1;
      drawSeries();
      const sortKey = state.sort.column;
      if (sortKey === "light" || sortKey === "maxReloads") reorder();
      if (state.filter) applyFilter();
      showBatchState();
    }

    // --- the table ----------------------------------------------------------------------

    const lightIndex = columns.keys.indexOf("light");
    const integrityIndex = columns.keys.indexOf("integrity");
    const editedIndex = columns.keys.indexOf("edited");

    // A file name that breaks only between words and after "_", "-" and ".".
    function fileNameCell(name) {
      const td = document.createElement("td");
      td.className = "text file";
      td.setAttribute("role", "cell");
      td.dataset.column = "file";
      td.title = name;
      const parts = name.split(/(?<=[_.-])/);
      parts.forEach((part, i) => {
        if (i > 0) td.append(document.createElement("wbr"));
        td.append(part);
      });
      return td;
    }

    function fillLightCell(td, report) {
      const dot = document.createElement("span");
      if (!report.judged) {
        td.className = "failed";
        td.replaceChildren(report.cells[lightIndex]);
        return;
      }
      td.className = "lightcell";
      dot.className = `dot ${report.notWhole ? "none" : report.light}`;
      dot.setAttribute("aria-hidden", "true");
      td.replaceChildren(dot, both(report.notWhole || report.meaning));
    }

    // The columns on show: the report's (the profile's last when one is chosen) and the
    // referee's chosen ones before the profile's; each names its index in the row's cells
    // (report) or in its referee cells (referee).
    function viewColumns() {
      const report = columns.keys.map((key, i) => ({ key, header: [columns.headers[i], columns.russianHeaders[i]],
        left: columns.align[i] === "left", byText: columns.sort[i] === "text", report: i }));
      const referee = columns.refereeKeys.map((key, i) => ({ key,
        header: [columns.refereeHeaders[i], columns.refereeRussianHeaders[i]],
        left: key !== "players", byText: key !== "players", referee: i }))
        .filter((column) => state.refereeColumns.has(column.key));
      const at = report.findIndex((column) => column.key === "profile");
      return at < 0 ? [...report, ...referee] : [...report.slice(0, at), ...referee, ...report.slice(at)];
    }
    let view = viewColumns();

    function fillCell(td, report, column) {
      const i = column.report;
      if (column.referee !== undefined) td.replaceChildren(both(report.referee[column.referee]));
      else if (i === lightIndex) fillLightCell(td, report);
      else if (i === integrityIndex) td.replaceChildren(both(report.integrity));
      else if (i === editedIndex) td.replaceChildren(both(report.edited));
      else if (report.cellRussian?.[i]) {
        td.classList.add("noted");
        td.replaceChildren(words(report.cells[i], report.cellRussian[i]));
      } else td.textContent = report.cells[i];
    }

    // A row opens its save in the upper card, by a click or with Enter.
    function buildRow(row) {
      const tr = document.createElement("tr");
      tr.setAttribute("role", "row");
      tr.tabIndex = 0;
      tr.addEventListener("click", () => openRow(row));
      tr.addEventListener("keydown", (e) => {
        if (e.key === "Enter") {
          e.preventDefault();
          openRow(row);
        }
      });
      const { cells } = row.report;
      tr.append(fileNameCell(cells[0]));
      if (row.loadError) {
        const td = document.createElement("td");
        td.className = "failed";
        td.setAttribute("role", "cell");
        td.colSpan = view.length - 1;
        td.textContent = cells[1];
        tr.append(td);
        return tr;
      }
      for (const column of view.slice(1)) {
        const td = document.createElement("td");
        td.setAttribute("role", "cell");
        td.dataset.column = column.key;
        td.className = column.left ? "text" : "num";
        fillCell(td, row.report, column);
        tr.append(td);
      }
      return tr;
    }

    function updateCells(row, before) {
      const now = row.report;
      view.forEach((column, at) => {
        const i = column.report;
        if (at === 0 || i === undefined) return;
        const changed = now.cells[i] !== before.cells[i] ||
          (i === lightIndex && (now.light !== before.light || now.meaning?.[0] !== before.meaning?.[0]));
        if (changed) fillCell(row.tr.cells[at], now, column);
      });
    }

    // The order of the table: as given, or by a column (by its text, or by the values the
    // engine gives, a row without one first); unread saves last.
    function compare(a, b) {
      const { column, ascending } = state.sort;
      if (!column) return a.index - b.index;
      const failedA = Boolean(a.loadError);
      const failedB = Boolean(b.loadError);
      if (failedA || failedB) return failedA === failedB ? a.index - b.index : failedA ? 1 : -1;
      const shown = view.find((c) => c.key === column);
      const key = (r) => (shown.referee !== undefined
        ? (shown.byText ? r.report.referee[shown.referee][0] : r.report.players ?? -Infinity)
        : shown.byText ? r.report.cells[shown.report] : r.report.sort[shown.report] ?? -Infinity);
      const x = key(a);
      const y = key(b);
      const order = x < y ? -1 : x > y ? 1 : 0;
      return (ascending ? order : -order) || a.index - b.index;
    }

    // --- the rows in the document ------------------------------------------------------
    //
    // Only the rows from the top of the table's order down to a little beyond what its scroll
    // area shows are in the document; below them an empty row group (#tableRest, inside the
    // table, so that its header stays in view over it) stands for the rest at their height,
    // and scrolling toward it draws more. A batch of thousands of saves thus costs each frame
    // the rows in view, not all of them.
    // Invariant (table of saves): state.order[0 .. drawn) have their tr in the body, in that
    // order, and nothing else is there. As one game the body holds the series and drawn is 0.
    const rowsPerStep = 50;
    let viewChecked = false;      // whether fillView has measured since the view last changed
    let drawn = 0;
    let drawLimit = rowsPerStep;  // how many rows may be drawn, as far as the table was scrolled
    let rowHeight = 0;            // of a drawn row, for the block that stands for the rest

    // The row's element, built at its first drawing (and again after a change of columns).
    function rowElement(row) {
      if (!row.tr) {
        row.tr = buildRow(row);
        row.rowNumber = 0;
      }
      row.tr.hidden = !shownByFilter(row);
      return row.tr;
    }

    // Rows are numbered among those the filter shows, as a screen reader counts the table.
    function numberRows() {
      let shown = 0;
      for (let i = 0; i < drawn; ++i) {
        const row = state.order[i];
        if (row.tr.hidden) continue;
        const number = ++shown + 1;
        if (row.rowNumber !== number) row.tr.setAttribute("aria-rowindex", String(number));
        row.rowNumber = number;
      }
      let all = shown;
      for (let i = drawn; i < state.order.length; ++i) all += shownByFilter(state.order[i]) ? 1 : 0;
      $("table").setAttribute("aria-rowcount", String(all + 1));
      return all - shown;
    }

    // The block below the drawn rows, as tall as the rows the filter shows there.
    function sizeRest() {
      // As one game every row of the series is drawn: nothing to count beyond them.
      if (state.oneGame) $("table").removeAttribute("aria-rowcount");
      const rest = state.oneGame ? 0 : numberRows();
      if (!rowHeight && drawn > 0) {
        const shown = state.order.slice(0, drawn).find((row) => !row.tr.hidden);
        rowHeight = shown ? shown.tr.getBoundingClientRect().height : 0;
      }
      $("tableRest").style.height = `${Math.round(rest * (rowHeight || 36))}px`;
    }

    // Draws the rows of the table's order from the top, as many as drawLimit says.
    function redrawRows() {
      if (state.oneGame) return;
      drawn = Math.min(drawLimit, state.order.length);
      $("table").tBodies[0].replaceChildren(...state.order.slice(0, drawn).map(rowElement));
      rowHeight = 0;  // the width may have changed how rows wrap
      sizeRest();
      viewChecked = false;
      fillView();
    }

    // Draws more rows while the block below them comes within a screen of the table's view.
    function fillView() {
      if (state.oneGame) return;
      const wrap = $("tablewrap");
      const body = $("table").tBodies[0];
      while (drawn < state.order.length &&
        $("tableRest").getBoundingClientRect().top - wrap.getBoundingClientRect().top <
          2 * wrap.clientHeight + rowsPerStep * (rowHeight || 36)) {
        drawLimit = drawn + rowsPerStep;
        const more = state.order.slice(drawn, drawLimit);
        body.append(...more.map(rowElement));
        drawn += more.length;
        sizeRest();
      }
      viewChecked = true;
    }
    let fillPending = false;
    const fillSoon = () => {
      viewChecked = false;
      if (fillPending) return;
      fillPending = true;
      requestAnimationFrame(() => { fillPending = false; fillView(); });
    };
    $("tablewrap").addEventListener("scroll", fillSoon, { passive: true });
    window.addEventListener("resize", fillSoon);

    // New rows are put in their place in the order; those that fall among the drawn rows are
    // drawn there, and the last drawn rows give way when there are more than drawLimit.
    function drawFresh() {
      if (state.fresh.length === 0) return;
      const body = $("table").tBodies[0];
      const fresh = state.fresh.filter((row) => state.rows[row.index] === row);
      state.fresh = [];
      fresh.sort(compare);
      for (const row of fresh) {
        let low = 0;
        let high = state.order.length;
        while (low < high) {
          const mid = (low + high) >> 1;
          if (compare(state.order[mid], row) < 0) low = mid + 1;
          else high = mid;
        }
        if (!state.oneGame && (low < drawn || (low === drawn && drawn < drawLimit))) {
          body.insertBefore(rowElement(row), low < drawn ? state.order[low].tr : null);
          drawn += 1;
        }
        state.order.splice(low, 0, row);
      }
      for (; drawn > drawLimit; --drawn) state.order[drawn - 1].tr.remove();
      $("tableEmpty").hidden = state.order.length > 0;
      sizeRest();
      // Rows a filter hides leave room in view that a measure only shows.
      if (!viewChecked || state.filter) fillView();
    }

    function reorder() {
      state.order.sort(compare);
      if (state.oneGame) return;
      redrawRows();
      for (const th of $("table").tHead.rows[0].cells) {
        const sorted = th.dataset.column === state.sort.column;
        if (sorted) th.setAttribute("aria-sort", state.sort.ascending ? "ascending" : "descending");
        else th.removeAttribute("aria-sort");
        th.querySelector(".arrow").textContent = sorted ? (state.sort.ascending ? "▲" : "▼") : "";
      }
    }

    // The header row: a button in each column to sort by it.
    function renderHeader() {
    $("table").tHead.rows[0].replaceChildren(...view.map(({ key, header, left }) => {
      const th = document.createElement("th");
      th.scope = "col";
      th.setAttribute("role", "columnheader");
      th.dataset.column = key;
      if (left) th.className = "text";
      const button = document.createElement("button");
      button.type = "button";
      const ru = document.createElement("span");
      ru.lang = "ru";
      ru.className = "ru";
      ru.textContent = `(${header[1]})`;
      const arrow = document.createElement("span");
      arrow.className = "arrow";
      arrow.setAttribute("aria-hidden", "true");
      button.append(header[0], " ", ru, arrow);
      button.addEventListener("click", () => {
        state.sort = { column: key, ascending: state.sort.column === key ? !state.sort.ascending : true };
        reorder();
      });
      th.append(button);
      return th;
    }));
    }

    // --- the table's columns, counts and filter -----------------------------------------

    // The whole table again, after a change of its columns (a profile, the referee's).
    function rebuildTable() {
      columns = engine.reportColumns(Boolean(state.profile));
      seriesColumns = engine.reportColumns(Boolean(state.profile), true);
      view = viewColumns();
      if (!view.some((column) => column.key === state.sort.column)) state.sort = { column: null, ascending: true };
      if (!state.oneGame) renderHeader();
      for (const row of state.rows) {
        if (!row) continue;
        judgeRow(row);
        row.tr = null;
      }
      if (state.oneGame) showOneGame();
      else reorder();
      applyFilter();
      showBatchState();
    }

    // The chooser of the referee's columns; the choice is kept for the next visit.
    function renderColumnChoices() {
      $("columnChoices").replaceChildren(...columns.refereeKeys.map((key, i) => {
        const label = document.createElement("label");
        const box = document.createElement("input");
        box.type = "checkbox";
        box.value = key;
        box.checked = state.refereeColumns.has(key);
        box.disabled = state.oneGame;
        box.addEventListener("change", () => {
          if (box.checked) state.refereeColumns.add(key);
          else state.refereeColumns.delete(key);
          remember({ columns: [...state.refereeColumns] });
          rebuildTable();
        });
        label.append(box, " ", words(columns.refereeHeaders[i], columns.refereeRussianHeaders[i]));
        return label;
      }));
    }

    const rowKindNames = [
      ["green", "green", "зелёный"], ["yellow", "yellow", "жёлтый"], ["red", "red", "красный"],
      ["notWhole", "not a whole save", "неполное сохранение"],
      ["loadError", "load error", "ошибка загрузки"],
      ["unjudged", "not judged", "не оценено"],
      ["profileFailed", "failing the profile", "не по профилю"],
    ];

    // The kinds a row counts under: its verdict (a file that is not a whole save counts as
    // that, never by a colour), and failing the profile besides.
    function rowKinds(row) {
      if (row.loadError) return ["loadError"];
      const report = row.report;
      const kinds = [report.notWhole ? "notWhole" : !report.judged ? "unjudged" : report.light];
      if (report.profileOk === false) kinds.push("profileFailed");
      return kinds;
    }

    const shownByFilter = (row) => !state.filter || rowKinds(row).includes(state.filter);

    // As one game the series are drawn again with the rows the filter shows.
    function applyFilter() {
      for (let i = 0; i < drawn; ++i) state.order[i].tr.hidden = !shownByFilter(state.order[i]);
      sizeRest();
      viewChecked = false;
      fillView();
      drawSeries();
    }

    // One line above the table: how many rows of each kind (the three lights always, the
    // other kinds when a row has them); a count shows those rows alone, and again all.
    let countsShown = "";
    function renderCounts() {
      const rows = state.rows.filter(Boolean);
      const counts = new Map(rowKindNames.map(([kind]) => [kind, 0]));
      for (const row of rows) for (const kind of rowKinds(row)) counts.set(kind, counts.get(kind) + 1);
      const always = ["green", "yellow", "red"];
      const line = rows.length === 0 ? [] : [["all", rows.length, "in all", "всего"],
        ...rowKindNames.filter(([kind]) => counts.get(kind) > 0 || always.includes(kind))
          .map(([kind, english, russian]) => [kind, counts.get(kind), english, russian])];
      const signature = JSON.stringify([line, state.filter]);
      if (signature === countsShown) return;
      countsShown = signature;
      $("counts").replaceChildren(...line.map(([kind, count, english, russian]) => {
        const button = document.createElement("button");
        button.type = "button";
        button.className = "count";
        button.dataset.kind = kind;
        button.setAttribute("aria-pressed", String(kind === "all" ? !state.filter : state.filter === kind));
        button.append(`${count} `, words(english, russian));
        button.addEventListener("click", () => {
          state.filter = kind === "all" || state.filter === kind ? null : kind;
          applyFilter();
          renderCounts();
        });
        return button;
      }));
    }

    // A row of the table in the upper card, as if its save had been loaded alone: the
    // engine gives again what the batch read; a save that could not be loaded gives its
    // message beside Load File.
    function openRow(row) {
      if (row.loadError) {
        $("loadError").textContent = engine.errorText(row.loadError);
        return;
      }
      showSave({ name: row.file, facts: engine.reading(row.reading, separator), image: null, file: row.source });
      $("single").scrollIntoView({ block: "start" });
    }

    // --- competition profiles -----------------------------------------------------------

    // A profile is a few hundred bytes; the core refuses a file longer than its
    // kLargestProfileBytes (1 MiB), which one more byte shows.
    const profileBytesRead = (1 << 20) + 1;

    // The example profiles built into the page, each offered by its name.
    const exampleProfiles = JSON.parse($("example-profiles").textContent).map(({ file, text }) => {
      const read = engine.readProfile(file, new TextEncoder().encode(text));
      return read.error ? null : { choice: `example:${file}`, file, name: read.name, text };
    }).filter(Boolean);
    let fileProfile = null;  // the last profile read from a file

    function renderProfileChoices() {
      const option = (value, text) => {
        const o = document.createElement("option");
        o.value = value;
        o.textContent = text;
        return o;
      };
      $("profile").replaceChildren(option("", plain("None", "Нет")),
        ...exampleProfiles.map((p) => option(p.choice, p.name)),
        ...(fileProfile ? [option("file", `${fileProfile.name} (${fileProfile.file})`)] : []),
        option("choose", plain("From a file…", "Из файла…")));
      $("profile").value = state.profile ? state.profile.choice : "";
    }

    // Checks the rows and the save on show against the profile (or none), which the
    // browser keeps for the next visit.
    function chooseProfile(profile) {
      state.profile = profile;
      $("profileError").textContent = "";
      renderProfileChoices();
      remember({ profile: !profile ? null
        : profile.choice === "file" ? { file: profile.file, text: profile.text } : { example: profile.file } });
      showProfileVerdict();
      rebuildTable();
    }

    // A profile from a file, read as `vexmoor report --profile` reads it; one that cannot
    // be read gives the command's message and changes nothing else.
    async function readProfileFile(file) {
      let bytes;
      try {
        bytes = new Uint8Array(await file.slice(0, profileBytesRead).arrayBuffer());
      } catch (e) {
        $("profileError").textContent = engine.errorText(`Cannot read the profile "${file.name}": ${e && e.message || e}`);
        return;
      }
      const read = engine.readProfile(file.name, bytes);
      if (read.error) {
        $("profileError").textContent = engine.errorText(read.error);
        return;
      }
      // What the core took is valid UTF-8, so the text goes back to it unchanged.
      const text = new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes);
      fileProfile = { choice: "file", name: read.name, file: file.name, text };
      chooseProfile(fileProfile);
    }

    $("profile").addEventListener("change", () => {
      const value = $("profile").value;
      if (value === "choose") {
        $("profile").value = state.profile ? state.profile.choice : "";
        $("profileFile").click();
        return;
      }
      chooseProfile(value === "file" ? fileProfile : exampleProfiles.find((p) => p.choice === value) || null);
    });
    $("profileFile").addEventListener("change", () => {
      const file = $("profileFile").files[0];
      $("profileFile").value = "";
      if (file) readProfileFile(file);
    });

    // The profile's verdict on the save on show, beside the lamp: met, or each rule broken.
    function showProfileVerdict() {
      const box = $("profileVerdict");
      const verdict = state.profile && state.save
        ? engine.checkProfile(state.profile.text, state.save.facts.reading) : null;
      box.hidden = !verdict || Boolean(verdict.error);
      if (box.hidden) {
        box.replaceChildren();
        delete box.dataset.ok;
        return;
      }
      box.dataset.ok = String(verdict.profileOk);
      const name = document.createElement("strong");
      name.textContent = verdict.profileName;
      const said = document.createElement("span");
      said.append(verdict.profileOk ? words("✓ meets the profile", "соответствует профилю")
        : words("✗ fails the profile", "не соответствует профилю"));
      const reasons = document.createElement("ul");
      for (const reason of verdict.profileReasons) {
        const li = document.createElement("li");
        li.textContent = reason;
        reasons.append(li);
      }
      box.replaceChildren(name, " ", said, ...(verdict.profileReasons.length ? [reasons] : []));
    }

    // --- kept between visits, and the link ----------------------------------------------

    // What the browser keeps for the next visit: the parameters the reload control took,
    // the profile chosen and the referee's columns. Nothing of the saves.
    const storageKey = "vexmoor.desk";
    function remembered() {
      try {
        return JSON.parse(localStorage.getItem(storageKey)) || {};
      } catch {
        return {};
      }
    }
    function remember(change) {
      try {
        localStorage.setItem(storageKey, JSON.stringify({ ...remembered(), ...change }));
      } catch {
        // A browser that keeps nothing for this page: every visit starts afresh.
      }
    }

    // Parameters kept and linked with "." as the decimal separator, whatever the language.
    const portable = (text) => (separator === "." ? text : text.split(separator).join("."));
    const local = (text) => (separator === "." ? text : text.split(".").join(separator));
    function portableParameters() {
      return { days: portable($("days").value), sessions: portable($("sessions").value),
        minutes: portable($("minMinutes").value) };
    }
    function setParameters(kept) {
      const fields = { days: $("days"), sessions: $("sessions"), minutes: $("minMinutes") };
      for (const [key, field] of Object.entries(fields)) {
        if (typeof kept[key] === "string") field.value = local(kept[key]);
      }
    }

    // The parameters of a link "index.html#days=30&sessions=1.5&minutes=30", or none.
    function linkedParameters() {
      const linked = new URLSearchParams(location.hash.slice(1));
      const kept = {};
      for (const key of ["days", "sessions", "minutes"]) {
        if (linked.has(key)) kept[key] = linked.get(key);
      }
      return Object.keys(kept).length ? kept : null;
    }

    $("copyLink").addEventListener("click", async () => {
      if (engine.checkParameters(parameters()).error) {
        judgeSave(null);
        return;
      }
      const link = `${location.href.split("#")[0]}#${new URLSearchParams(portableParameters())}`;
      let copied = true;
      try {
        await navigator.clipboard.writeText(link);
      } catch {
        copied = false;
      }
      // Where the browser lets no page write the clipboard, the link is shown to copy by hand.
      $("linkCopied").replaceChildren(copied ? words("Link copied", "Ссылка скопирована") : link);
      $("linkCopied").dataset.link = link;
    });

    // What the last visit kept, then what a link says; parameters that the reload control
    // refuses show its message (at the first judgement) and are not kept.
    function restore() {
      const kept = remembered();
      if (kept.parameters) setParameters(kept.parameters);
      const linked = linkedParameters();
      if (linked) {
        setParameters(linked);
        try {
          history.replaceState(null, "", location.href.split("#")[0]);
        } catch {
          // The link stays in the address bar; the fields say what it says.
        }
      }
      if (!engine.checkParameters(parameters()).error) {
        state.judgedWith = parameters();
        if (linked) remember({ parameters: portableParameters() });
      }
      state.refereeColumns = new Set((kept.columns || []).filter((key) => columns.refereeKeys.includes(key)));
      if (kept.profile && kept.profile.example) {
        state.profile = exampleProfiles.find((p) => p.file === kept.profile.example) || null;
      } else if (kept.profile && typeof kept.profile.text === "string") {
        const read = engine.readProfile(kept.profile.file, new TextEncoder().encode(kept.profile.text));
        if (!read.error) {
          fileProfile = { choice: "file", name: read.name, file: kept.profile.file, text: kept.profile.text };
          state.profile = fileProfile;
        }
      }
      renderProfileChoices();
      renderColumnChoices();
      rebuildTable();
    }

    // --- one game -----------------------------------------------------------------------

    // "Check as one game": the rows as series, one per folder and one of the files, in the
    // order in which each first comes, each judged by the engine as `vexmoor report
    // --series` judges it, in the game's order (the columns do not sort it). Null while off.
    // The series' columns: the report's with those of --series, and the profile's when one
    // is chosen; the referee's columns belong to the table of saves alone.
    let seriesColumns = engine.reportColumns(false, true);
    function seriesOfRows() {
      if (!state.oneGame) return null;
      const groups = new Map();
      for (const row of state.rows.filter(Boolean)) {
        if (!groups.has(row.series)) groups.set(row.series, []);
        groups.get(row.series).push(row);
      }
      return Array.from(groups.values(), (rows, i) => {
        const judged = engine.judgeSeries(i + 1, rows, state.judgedWith,
          state.profile ? state.profile.text : "");
        if (judged.error) return { heading: judged.error, rows: [] };
        return { heading: judged.heading,
          rows: judged.rows.map((report) => ({ ...rows[report.index], report })) };
      });
    }

    function seriesCell(text, className, key, russian = "") {
      const td = document.createElement("td");
      td.setAttribute("role", "cell");
      td.className = className;
      if (key) td.dataset.column = key;
      if (russian) {
        td.classList.add("noted");
        td.replaceChildren(words(text, russian));
      } else td.textContent = text;
      return td;
    }

    // The series' table in place of the table of saves, drawn whole.
    function drawSeries() {
      const series = seriesOfRows();
      if (!series) return;
      const lines = [];
      for (const part of series) {
        const heading = document.createElement("tr");
        heading.className = "series-heading";
        const th = document.createElement("th");
        th.scope = "rowgroup";
        th.colSpan = seriesColumns.keys.length;
        th.className = "text";
        th.textContent = part.heading;
        heading.append(th);
        lines.push(heading);
        for (const row of part.rows) {
          if (!shownByFilter(row)) continue;
          const tr = document.createElement("tr");
          tr.setAttribute("role", "row");
          const { cells } = row.report;
          tr.append(fileNameCell(cells[0]));
          if (row.loadError) {
            const td = seriesCell(cells[1], "failed");
            td.colSpan = seriesColumns.keys.length - 1;
            tr.append(td);
          } else {
            for (let i = 1; i < cells.length; ++i) {
              tr.append(seriesCell(cells[i], seriesColumns.align[i] === "left" ? "text" : "num",
                seriesColumns.keys[i], row.report.cellRussian?.[i]));
            }
          }
          lines.push(tr);
        }
      }
      $("table").tBodies[0].replaceChildren(...lines);
    }

    $("oneGame").addEventListener("change", () => {
      state.oneGame = $("oneGame").checked;
      showOneGame();
    });

    // The header and body of the table as one game or as the table of saves; the referee's
    // columns are chosen for the table of saves, so their chooser rests while it is hidden.
    function showOneGame() {
      for (const box of $("columnChoices").querySelectorAll("input")) box.disabled = state.oneGame;
      if (state.oneGame) {
        $("table").tHead.rows[0].replaceChildren(...seriesColumns.keys.map((key, i) => {
          const th = document.createElement("th");
          th.scope = "col";
          th.setAttribute("role", "columnheader");
          th.dataset.column = key;
          if (seriesColumns.align[i] === "left") th.className = "text";
          const ru = document.createElement("span");
          ru.lang = "ru";
          ru.className = "ru";
          ru.textContent = `(${seriesColumns.russianHeaders[i]})`;
          th.append(seriesColumns.headers[i], " ", ru);
          return th;
        }));
        drawn = 0;
        sizeRest();
        drawSeries();
      } else {
        renderHeader();
        reorder();
      }
    }

    // The CSV lists the saves in the order given, whatever the table's order.
    $("downloadCsv").addEventListener("click", () => {
      if (rejudgeNext >= 0) rejudgeSlice(true);
      // As one game, series after series in the game's order, as `vexmoor report --series
      // --csv` writes them.
      const series = seriesOfRows();
      const rows = series ? series.flatMap((part) => part.rows) : state.rows.filter(Boolean);
      const csv = (series ? seriesColumns : columns).csvHeader +
        rows.map((r) => r.report.csv).join("");
      download(new Blob([csv], { type: "text/csv" }), "vexmoor-report.csv");
    });

    // Saves directly inside a folder, as `vexmoor report FOLDER` takes them: names ending in
    // .sav or .SAV, in name order, each named FOLDER/NAME.
    function savesInFolder(folder, files) {
      return files.filter((f) => f.name.endsWith(".sav") || f.name.endsWith(".SAV"))
        .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
        .map((file) => ({ file, name: `${folder}/${file.name}`, series: folder }));
    }

    $("batch").addEventListener("change", () => {
      addSaves(Array.from($("batch").files, (file) => ({ file, name: file.name })));
      $("batch").value = "";
    });

    $("batchFolder").addEventListener("change", () => {
      const files = Array.from($("batchFolder").files);
      const parts = (f) => (f.webkitRelativePath || f.name).split("/");
      const folder = files.length ? parts(files[0])[0] : "";
      addSaves(savesInFolder(folder, files.filter((f) => parts(f).length === 2)));
      $("batchFolder").value = "";
    });

    // --- dropping files -----------------------------------------------------------------

    function readAllEntries(directory) {
      const reader = directory.createReader();
      const all = [];
      return new Promise((resolve, reject) => {
        const next = () => reader.readEntries((entries) => {
          if (entries.length === 0) resolve(all);
          else {
            all.push(...entries);
            next();
          }
        }, reject);
        next();
      });
    }

    const fileOf = (entry) => new Promise((resolve, reject) => entry.file(resolve, reject));

    // The dropped items as batch entries: files as they are, folders as their saves.
    async function droppedEntries(dataTransfer) {
      const items = Array.from(dataTransfer.items || [])
        .filter((item) => item.kind === "file")
        .map((item) => ({ entry: item.webkitGetAsEntry ? item.webkitGetAsEntry() : null,
          file: item.getAsFile() }));
      const result = [];
      let folder = false;
      for (const { entry, file } of items) {
        if (entry && entry.isDirectory) {
          folder = true;
          const children = (await readAllEntries(entry)).filter((e) => e.isFile);
          result.push(...savesInFolder(entry.name, await Promise.all(children.map(fileOf))));
        } else if (file) {
          result.push({ file, name: file.name });
        }
      }
      return { entries: result, folder };
    }

    let dragDepth = 0;
    document.addEventListener("dragenter", (e) => {
      e.preventDefault();
      dragDepth += 1;
      $("dropveil").hidden = false;
    });
    document.addEventListener("dragleave", () => {
      dragDepth = Math.max(0, dragDepth - 1);
      if (dragDepth === 0) $("dropveil").hidden = true;
    });
    document.addEventListener("dragover", (e) => e.preventDefault());
    document.addEventListener("drop", async (e) => {
      e.preventDefault();
      dragDepth = 0;
      $("dropveil").hidden = true;
      const onBatch = $("referees").contains(e.target);
      const { entries, folder } = await droppedEntries(e.dataTransfer);
      if (!onBatch && !folder && entries.length === 1) loadSave(entries[0].file);
      else addSaves(entries);
    });

    // Saves opened with the installed page from the file manager ("Open with"): one save
    // as Load File reads it, several into the table, as when they are dropped.
    if ("launchQueue" in window) {
      window.launchQueue.setConsumer(async (launch) => {
        const files = await Promise.all(Array.from(launch.files || [], (handle) => handle.getFile()));
        if (files.length === 1) loadSave(files[0]);
        else addSaves(files.map((file) => ({ file, name: file.name })));
      });
    }

    // --- ready --------------------------------------------------------------------------

    restore();
    for (const id of ["file", "edited", "days", "sessions", "minMinutes", "batch", "batchFolder",
      "oneGame", "profile", "profileFile", "copyLink"]) {
      $(id).disabled = false;
    }
    judgeSave(null);
    announced = "";
    $("announce").textContent = "";
    $("fileName").dataset.placeholder = "true";
    $("startup").textContent = "";
    document.body.dataset.pending = "0";
    document.body.dataset.ready = "true";
  }
})();

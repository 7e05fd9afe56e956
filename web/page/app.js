"use strict";
// The page: one save in the upper card, as the desktop window shows it; many saves in the
// table below, as `vexmoor report` lists them. Files are read by the worker; the reload
// control runs here, at every keystroke, on the page's own copy of the engine.

/* global openVexmoorEngine */

(async function main() {
  const $ = (id) => document.getElementById(id);
  const parameterFields = [$("days"), $("sessions"), $("minMinutes")];
  const resultFields = ["turn", "year", "playTime", "reloads", "sessionTime", "reloadPercent"];

  // The decimal separator of the browser's language, as the window takes the system's.
  const separator = new Intl.NumberFormat(navigator.language).formatToParts(1.5)
    .find((part) => part.type === "decimal")?.value || ".";
  $("sessions").value = `1${separator}5`;

  const state = {
    save: null,        // {name, facts, image, lastModified}
    rows: [],          // the batch in the order given: {file, fileTime, facts | loadError, report}
    judgedWith: null,  // the last parameters the report took
    batchDone: false,
    sort: { column: null, ascending: true },
  };

  const engine = await openVexmoorEngine();
  const worker = startWorker();
  const columns = engine.reportColumns();

  // --- the worker --------------------------------------------------------------------

  function startWorker() {
    const source = ["engine-source", "engine-api", "worker-source"]
      .map((id) => $(id).textContent).join("\n;\n");
    const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    const w = new Worker(url);
    w.onmessage = (event) => {
      const message = event.data;
      const handlers = pending.get(message.id);
      if (!handlers) return;
      if (message.kind === "row") handlers.row(message);
      else if (message.kind === "progress") handlers.progress(message);
      else {
        pending.delete(message.id);
        document.body.dataset.pending = String(pending.size);
        if (message.kind === "failed") handlers.reject(new Error(message.message));
        else handlers.resolve(message);
      }
    };
    return w;
  }

  const pending = new Map();
  let nextId = 1;
  function ask(request, handlers = {}) {
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, { row() {}, progress() {}, ...handlers, resolve, reject });
      document.body.dataset.pending = String(pending.size);
      worker.postMessage({ ...request, id, separator });
    });
  }

  // --- errors and the reload control ---------------------------------------------------

  // As the window's error box words it: a message that ends in a letter or digit (any
  // character after "." in code order) gets a closing ".".
  function shown(message) {
    return message.length && message.charCodeAt(message.length - 1) > 0x2e ? message + "." : message;
  }

  // A rejected parameter marks its field and dims the verdict it could not renew; a
  // file that could not be loaded leaves the save on show as it was.
  function showError(message, { field = null, parameter = true } = {}) {
    $("error").textContent = shown(message);
    for (const f of parameterFields) f.removeAttribute("aria-invalid");
    if (field) field.setAttribute("aria-invalid", "true");
    $("light").classList.toggle("stale", parameter);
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

  // Runs the reload control for the save on show (none yet: no playing time, no reloads).
  // A rejected parameter leaves the allowance and the light as they were.
  function judgeSave(field) {
    const facts = state.save ? state.save.facts : { playSeconds: 0, reloads: 0 };
    const verdict = engine.judge(parameters(), facts.playSeconds, facts.reloads, $("edited").checked);
    if (verdict.error) {
      showError(verdict.error, { field });
      return;
    }
    clearError();
    $("maxReloads").textContent = verdict.maxReloadsText;
    $("light").dataset.light = verdict.light;
    $("lightMeaning").textContent = verdict.meaning;
  }

  function onParameterChange(event) {
    judgeSave(event.target);
    judgeRows();
    renderTable();
  }
  for (const field of parameterFields) {
    field.addEventListener("input", onParameterChange);
    field.addEventListener("blur", onParameterChange);
  }
  $("edited").addEventListener("change", () => judgeSave(null));
  state.judgedWith = parameters();
  const placeholder = $("fileName").textContent;

  // --- one save ---------------------------------------------------------------------------

  async function loadSave(file) {
    $("fileName").textContent = `${file.name} …`;
    const answer = await ask({ kind: "load", file, name: file.name });
    const result = answer.result;
    if (result.error) {
      $("fileName").textContent = state.save ? state.save.name : placeholder;
      showError(result.error, { parameter: false });
      return;
    }
    state.save = { name: file.name, facts: result, image: new Uint8Array(answer.image),
      lastModified: file.lastModified };
    $("fileName").textContent = file.name;
    $("fileName").classList.remove("placeholder");
    $("fileDate").textContent = dateText(file.lastModified);
    const texts = [result.turnText, result.yearText, result.playText, result.reloadsText,
      result.sessionText, result.percentText];
    resultFields.forEach((id, i) => { $(id).textContent = texts[i]; });
    $("edited").checked = result.edited;
    // A file that is not a whole save never shows its light without the reason.
    const warning = $("integrityWarning");
    warning.hidden = result.integrity === "ok";
    warning.textContent = warning.hidden ? "" : `⚠ Not a whole save: ${result.integrity}`;
    $("saveExpanded").disabled = false;
    showDetails(JSON.parse(result.reportKeys), JSON.parse(result.notedKeys));
    judgeSave(null);
  }

  // The referee's keys of the loaded save, as `vexmoor report --json` has them, in the
  // details list (one element "detail-KEY" each); a value with a note as the engine words it.
  function showDetails(report, noted) {
    for (const dd of $("details").querySelectorAll("dd")) {
      const key = dd.id.slice("detail-".length);
      dd.textContent = noted[key] ?? detailText(report[key]);
    }
  }

  // A report value in words: "—" where the save does not hold it; the rules that are set
  // and the marks of outside tools as lists, "none" when empty.
  function detailText(value) {
    if (value === null || value === undefined) return "—";
    if (Array.isArray(value)) return value.length ? value.join(", ") : "none";
    if (typeof value === "object") {
      const set = Object.keys(value).filter((name) => value[name]);
      return set.length ? set.join(", ") : "none";
    }
    return String(value);
  }

  // The date as the browser's language writes it, from the even second the program keeps.
  function dateText(lastModified) {
    const seconds = Math.floor(lastModified / 2000) * 2;
    return new Date(seconds * 1000).toLocaleString(navigator.language);
  }

  $("file").addEventListener("change", () => {
    const file = $("file").files[0];
    if (file) loadSave(file);
    $("file").value = "";
  });

  $("saveExpanded").addEventListener("click", () => {
    if (!state.save) return;
    download(new Blob([state.save.image], { type: "application/octet-stream" }), state.save.name);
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

  // --- many saves ---------------------------------------------------------------------------

  // Judges every loaded row with the parameters on show. While they are rejected the rows
  // keep their last verdicts (the error stands above), and rows that come meanwhile are
  // judged with the parameters taken last; a row whose own numbers the reload control
  // cannot judge keeps its statistics and gets the error instead of a verdict, as
  // `vexmoor report` gives it.
  function judgeRows() {
    const taken = parameters();
    if (engine.checkParameters(taken).error) {
      $("downloadCsv").disabled = true;
      return;
    }
    state.judgedWith = taken;
    for (const row of state.rows) judgeRow(row);
    $("downloadCsv").disabled = !state.batchDone || state.rows.length === 0;
  }

  // The row's forms come from the engine, as `vexmoor report` writes them.
  function judgeRow(row) {
    if (!row || row.loadError) return;
    row.report = engine.reportRow(row, state.judgedWith);
  }

  function rowOf(answer) {
    const { file, fileTime, error, ...facts } = answer;
    if (error) return { file, fileTime, loadError: error, report: engine.unloadedRow(file, error) };
    const row = { file, fileTime, facts };
    judgeRow(row);
    return row;
  }

  // A new batch replaces the table; what the worker still sends of an earlier one is
  // dropped.
  let batchSerial = 0;
  async function loadBatch(entries) {
    if (entries.length === 0) return;
    const serial = ++batchSerial;
    state.rows = [];
    state.batchDone = false;
    $("downloadCsv").disabled = true;
    $("batchProgress").hidden = false;
    showProgress(0, entries.length);
    renderTable();
    await ask({ kind: "batch", entries }, {
      row(message) {
        if (serial !== batchSerial) return;
        state.rows[message.index] = rowOf(message.row);
        scheduleRender();
      },
      progress(message) {
        if (serial === batchSerial) showProgress(message.done, message.total);
      },
    });
    if (serial !== batchSerial) return;
    state.batchDone = true;
    judgeRows();
    renderTable();
  }

  function showProgress(done, total) {
    $("progress").max = total;
    $("progress").value = done;
    $("progressText").textContent = done === total
      ? `${total} ${total === 1 ? "save" : "saves"} read`
      : `${done} of ${total}`;
  }

  // The rows on show: in the order given, or sorted by a column (by its text, or by the
  // values the engine gives, a row without one first); unread saves last.
  function sortedRows() {
    const rows = state.rows.filter(Boolean);
    const { column, ascending } = state.sort;
    if (!column) return rows;
    const failed = (r) => Boolean(r.loadError);
    const index = columns.keys.indexOf(column);
    const byText = columns.sort[index] === "text";
    const key = (r) => (byText ? r.report.cells[index] : r.report.sort[index] ?? -Infinity);
    const ordered = rows.filter((r) => !failed(r)).sort((a, b) => {
      const x = key(a);
      const y = key(b);
      const order = x < y ? -1 : x > y ? 1 : 0;
      return ascending ? order : -order;
    });
    return [...ordered, ...rows.filter(failed)];
  }

  function cell(text, className) {
    const td = document.createElement("td");
    td.textContent = text;
    if (className) td.className = className;
    return td;
  }

  // Rows of a batch come one by one; the table is drawn at most once a frame.
  let renderPending = false;
  function scheduleRender() {
    if (renderPending) return;
    renderPending = true;
    requestAnimationFrame(() => {
      renderPending = false;
      renderTable();
    });
  }

  // The header row, one column for each of the engine's.
  function renderHeader() {
    const headers = columns.keys.map((key, i) => {
      const th = document.createElement("th");
      th.scope = "col";
      th.dataset.column = key;
      th.textContent = columns.headers[i];
      if (columns.align[i] === "left") th.className = "text";
      return th;
    });
    $("table").tHead.rows[0].replaceChildren(...headers);
  }

  function renderTable() {
    const body = $("table").tBodies[0];
    const lines = sortedRows().map((row) => {
      const tr = document.createElement("tr");
      const { cells, judged, light, meaning } = row.report;
      tr.append(cell(cells[0], "text"));
      if (row.loadError) {
        const td = cell(cells[1], "failed");
        td.colSpan = columns.keys.length - 1;
        tr.append(td);
        return tr;
      }
      for (let i = 1; i < cells.length; ++i) {
        const key = columns.keys[i];
        // The light's cell has its colour and meaning, or the reload control's error.
        const failed = key === "light" && !judged;
        const td = cell(cells[i], failed ? "failed" : columns.align[i] === "left" ? "text" : "num");
        td.dataset.column = key;
        if (key === "light" && judged) {
          const dot = document.createElement("span");
          dot.className = `dot ${light}`;
          td.prepend(dot);
          td.title = meaning;
        }
        tr.append(td);
      }
      return tr;
    });
    body.replaceChildren(...lines);
    for (const th of $("table").tHead.rows[0].cells) {
      if (th.dataset.column === state.sort.column) {
        th.setAttribute("aria-sort", state.sort.ascending ? "ascending" : "descending");
      } else {
        th.removeAttribute("aria-sort");
      }
    }
  }

  renderHeader();
  for (const th of $("table").tHead.rows[0].cells) {
    th.tabIndex = 0;
    const sortBy = () => {
      const column = th.dataset.column;
      state.sort = { column, ascending: state.sort.column === column ? !state.sort.ascending : true };
      renderTable();
    };
    th.addEventListener("click", sortBy);
    th.addEventListener("keydown", (e) => {
      if (e.key === "Enter" || e.key === " ") {
        e.preventDefault();
        sortBy();
      }
    });
  }

  // The CSV lists the saves in the order given, whatever the table's order.
  $("downloadCsv").addEventListener("click", () => {
    const csv = columns.csvHeader + state.rows.filter(Boolean).map((r) => r.report.csv).join("");
    download(new Blob([csv], { type: "text/csv" }), "vexmoor-report.csv");
  });

  // Saves directly inside a folder, as `vexmoor report FOLDER` takes them: names ending in
  // .sav or .SAV, in name order, each named FOLDER/NAME.
  function savesInFolder(folder, files) {
    return files.filter((f) => f.name.endsWith(".sav") || f.name.endsWith(".SAV"))
      .sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
      .map((file) => ({ file, name: `${folder}/${file.name}` }));
  }

  $("batch").addEventListener("change", () => {
    loadBatch(Array.from($("batch").files, (file) => ({ file, name: file.name })));
    $("batch").value = "";
  });

  $("batchFolder").addEventListener("change", () => {
    const files = Array.from($("batchFolder").files);
    const parts = (f) => (f.webkitRelativePath || f.name).split("/");
    const folder = files.length ? parts(files[0])[0] : "";
    loadBatch(savesInFolder(folder, files.filter((f) => parts(f).length === 2)));
    $("batchFolder").value = "";
  });

  // --- dropping files -------------------------------------------------------------------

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
    else loadBatch(entries);
  });

  // Saves opened with the installed page from the file manager ("Open with"): one save
  // as Load File reads it, several as a batch, as when they are dropped.
  if ("launchQueue" in window) {
    window.launchQueue.setConsumer(async (launch) => {
      const files = await Promise.all(Array.from(launch.files || [], (handle) => handle.getFile()));
      if (files.length === 1) loadSave(files[0]);
      else loadBatch(files.map((file) => ({ file, name: file.name })));
    });
  }

  $("fileName").classList.add("placeholder");
  document.body.dataset.pending = "0";
  document.body.dataset.ready = "true";
})().catch((e) => {
  document.getElementById("error").textContent = `The page could not start: ${e && e.message || e}`;
});

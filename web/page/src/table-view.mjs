// The table of the referee's desk, drawn from what it is given to show:
//   the saves: {columns, sort, rows (the table's order, a live array), shown(row),
//     filtered, onSort(key), onOpen(row)}: a header that sorts, rows that open their save,
//     drawn on demand (below);
//   a game's series: {columns, groups() ([{heading, rows}]), shown(row)}: each series
//     under its heading, drawn whole, in the game's order (the columns do not sort it).
// Both through the one header renderer and the one row renderer; columns as
// table-columns.mjs makes them, rows as the batch holds them.
import { both, words } from "./words.mjs";

// Only the rows from the top of the table's order down to a little beyond what its scroll
// area shows are in the document; below them an empty row group (#tableRest, inside the
// table, so that its header stays in view over it) stands for the rest at their height,
// and scrolling toward it draws more. A batch of thousands of saves thus costs each frame
// the rows in view, not all of them.
// Invariant (the saves on show): rows[0 .. drawn) have their tr in the body, in that
// order, and nothing else is there. With a series on show the body holds the series and
// drawn is 0.
const rowsPerStep = 50;
const rowHeightGuess = 36;

// A file name that breaks only between words and after "_", "-" and ".".
function fileNameCell(name) {
  const td = document.createElement("td");
  td.className = "text file";
  td.setAttribute("role", "cell");
  td.dataset.column = "file";
  td.title = name;
  (name.match(/[^_.-]*[_.-]|[^_.-]+/g) || [""]).forEach((part, i) => {
    if (i > 0) td.append(document.createElement("wbr"));
    td.append(part);
  });
  return td;
}

function fillLightCell(td, report, column) {
  if (!report.judged) {
    td.className = "failed";
    td.replaceChildren(report.cells[column.report]);
    return;
  }
  const dot = document.createElement("span");
  td.className = "lightcell";
  dot.className = `dot ${report.notWhole ? "none" : report.light}`;
  dot.setAttribute("aria-hidden", "true");
  td.replaceChildren(dot, both(report.notWhole || report.meaning));
}

function fillCell(td, report, column) {
  const i = column.report;
  if (column.kind === "referee") td.replaceChildren(both(report.referee[column.referee]));
  else if (column.kind === "light") fillLightCell(td, report, column);
  else if (column.kind === "words") td.replaceChildren(both(report[column.key]));
  else if (report.cellRussian?.[i]) {
    td.classList.add("noted");
    td.replaceChildren(words(report.cells[i], report.cellRussian[i]));
  } else td.textContent = report.cells[i];
}

// A row of the table; with onOpen, it opens its save by a click or with Enter.
function renderRow(row, columns, onOpen) {
  const tr = document.createElement("tr");
  tr.setAttribute("role", "row");
  if (onOpen) {
    tr.tabIndex = 0;
    tr.addEventListener("click", () => onOpen(row));
    tr.addEventListener("keydown", (e) => {
      if (e.key === "Enter") {
        e.preventDefault();
        onOpen(row);
      }
    });
  }
  const { cells } = row.report;
  tr.append(fileNameCell(cells[0]));
  if (row.loadError) {
    const td = document.createElement("td");
    td.className = "failed";
    td.setAttribute("role", "cell");
    td.colSpan = columns.length - 1;
    td.textContent = cells[1];
    tr.append(td);
    return tr;
  }
  for (const column of columns.slice(1)) {
    const td = document.createElement("td");
    td.setAttribute("role", "cell");
    td.dataset.column = column.key;
    td.className = column.left ? "text" : "num";
    fillCell(td, row.report, column);
    tr.append(td);
  }
  return tr;
}

// The header row; with onSort, a button in each column sorts by it.
function renderHeader(headRow, columns, onSort) {
  headRow.replaceChildren(...columns.map(({ key, header, left }) => {
    const th = document.createElement("th");
    th.scope = "col";
    th.setAttribute("role", "columnheader");
    th.dataset.column = key;
    if (left) th.className = "text";
    const ru = document.createElement("span");
    ru.lang = "ru";
    ru.className = "ru";
    ru.textContent = `(${header[1]})`;
    if (!onSort) {
      th.append(header[0], " ", ru);
      return th;
    }
    const button = document.createElement("button");
    button.type = "button";
    const arrow = document.createElement("span");
    arrow.className = "arrow";
    arrow.setAttribute("aria-hidden", "true");
    button.append(header[0], " ", ru, arrow);
    button.addEventListener("click", () => onSort(key));
    th.append(button);
    return th;
  }));
}

function markSort(headRow, sort) {
  for (const th of headRow.cells) {
    const sorted = th.dataset.column === sort.column;
    if (sorted) th.setAttribute("aria-sort", sort.ascending ? "ascending" : "descending");
    else th.removeAttribute("aria-sort");
    th.querySelector(".arrow").textContent = sorted ? (sort.ascending ? "▲" : "▼") : "";
  }
}

function seriesHeading(text, span) {
  const heading = document.createElement("tr");
  heading.className = "series-heading";
  const th = document.createElement("th");
  th.scope = "rowgroup";
  th.colSpan = span;
  th.className = "text";
  th.textContent = text;
  heading.append(th);
  return heading;
}

export class TableView {
  #table;
  #body;
  #rest;
  #wrap;
  #empty;
  #content = null;
  #elements = new WeakMap();  // a row's {tr, number, columns}, built at its first drawing
  #drawn = 0;
  #drawLimit = rowsPerStep;  // how many rows may be drawn, as far as the table was scrolled
  #rowHeight = 0;            // of a drawn row, for the block that stands for the rest
  #viewChecked = false;      // whether fillView has measured since the view last changed
  #fillPending = false;

  constructor({ table, rest, wrap, empty }) {
    this.#table = table;
    this.#body = table.tBodies[0];
    this.#rest = rest;
    this.#wrap = wrap;
    this.#empty = empty;
    const fillSoon = () => {
      this.#viewChecked = false;
      if (this.#fillPending) return;
      this.#fillPending = true;
      requestAnimationFrame(() => { this.#fillPending = false; this.#fillView(); });
    };
    wrap.addEventListener("scroll", fillSoon, { passive: true });
    window.addEventListener("resize", fillSoon);
  }

  // Whether as many rows are drawn as may be: more rows then join below the view.
  get full() {
    return this.#drawn >= this.#drawLimit;
  }

  // Draws the header and the body from the top.
  show(content) {
    this.#content = content;
    renderHeader(this.#table.tHead.rows[0], content.columns, content.rows ? content.onSort : null);
    if (content.rows) {
      markSort(this.#table.tHead.rows[0], content.sort);
      this.#redrawRows();
    } else {
      this.#drawn = 0;
      this.#sizeRest();
      this.#drawWhole();
    }
  }

  // After the order changed: the saves' rows again from the top.
  redraw() {
    if (!this.#content.rows) return;
    this.#redrawRows();
    markSort(this.#table.tHead.rows[0], this.#content.sort);
  }

  // A row put at `at` of the order: drawn there when it falls among the drawn rows.
  inserted(row, at) {
    const rows = this.#content.rows;
    if (!rows || !(at < this.#drawn || (at === this.#drawn && this.#drawn < this.#drawLimit))) return;
    this.#body.insertBefore(this.#rowElement(row), at < this.#drawn ? this.#elements.get(rows[at + 1]).tr : null);
    this.#drawn += 1;
  }

  // After `placed` rows were read and put in the order (inserted): the last drawn rows
  // give way when there are more than may be drawn; a series is drawn again.
  refresh(placed, empty) {
    if (placed) this.#empty.hidden = !empty;
    const rows = this.#content.rows;
    if (!rows) {
      this.#drawWhole();
      return;
    }
    if (!placed) return;
    for (; this.#drawn > this.#drawLimit; --this.#drawn) this.#elements.get(rows[this.#drawn - 1]).tr.remove();
    this.#sizeRest();
    // Rows a filter hides leave room in view that a measure only shows.
    if (!this.#viewChecked || this.#content.filtered) this.#fillView();
  }

  // After the filter changed: the drawn rows hidden or shown, a series drawn again.
  filterChanged() {
    const rows = this.#content.rows;
    if (!rows) {
      this.#sizeRest();
      this.#drawWhole();
      return;
    }
    for (let i = 0; i < this.#drawn; ++i) this.#elements.get(rows[i]).tr.hidden = !this.#content.shown(rows[i]);
    this.#sizeRest();
    this.#viewChecked = false;
    this.#fillView();
  }

  // After the rows were judged again (their cells already updated): what the filter
  // shows may have changed; a series is judged as a whole.
  judged() {
    if (!this.#content.rows || this.#content.filtered) this.filterChanged();
  }

  // The cells of a drawn row that its new judgement changed.
  updateRow(row, before) {
    const element = this.#elements.get(row);
    if (!element) return;
    const now = row.report;
    element.columns.forEach((column, at) => {
      const i = column.report;
      if (at === 0 || i === undefined) return;
      const changed = now.cells[i] !== before.cells[i] ||
        (column.kind === "light" && (now.light !== before.light || now.meaning?.[0] !== before.meaning?.[0]));
      if (changed) fillCell(element.tr.cells[at], now, column);
    });
  }

  // The rows' elements are built again at their next drawing (after a change of columns).
  forget() {
    this.#elements = new WeakMap();
  }

  clear() {
    this.#body.replaceChildren();
    this.#drawn = 0;
    this.#drawLimit = rowsPerStep;
    this.#sizeRest();
    this.#empty.hidden = false;
  }

  #rowElement(row) {
    let element = this.#elements.get(row);
    if (!element) {
      element = { tr: renderRow(row, this.#content.columns, this.#content.onOpen), number: 0,
        columns: this.#content.columns };
      this.#elements.set(row, element);
    }
    element.tr.hidden = !this.#content.shown(row);
    return element.tr;
  }

  // Rows are numbered among those the filter shows, as a screen reader counts the table:
  // the count of those below the drawn ones.
  #numberRows() {
    const { rows, shown } = this.#content;
    let count = 0;
    for (let i = 0; i < this.#drawn; ++i) {
      const element = this.#elements.get(rows[i]);
      if (element.tr.hidden) continue;
      const number = ++count + 1;
      if (element.number !== number) element.tr.setAttribute("aria-rowindex", String(number));
      element.number = number;
    }
    let all = count;
    for (let i = this.#drawn; i < rows.length; ++i) all += shown(rows[i]) ? 1 : 0;
    this.#table.setAttribute("aria-rowcount", String(all + 1));
    return all - count;
  }

  // The block below the drawn rows, as tall as the rows the filter shows there. A series
  // has every row drawn: nothing to count beyond them.
  #sizeRest() {
    const rows = this.#content?.rows;
    if (!rows) this.#table.removeAttribute("aria-rowcount");
    const rest = rows ? this.#numberRows() : 0;
    if (!this.#rowHeight && this.#drawn > 0) {
      const shown = rows.slice(0, this.#drawn).map((row) => this.#elements.get(row).tr).find((tr) => !tr.hidden);
      this.#rowHeight = shown ? shown.getBoundingClientRect().height : 0;
    }
    this.#rest.style.height = `${Math.round(rest * (this.#rowHeight || rowHeightGuess))}px`;
  }

  // Draws the rows of the order from the top, as many as drawLimit says.
  #redrawRows() {
    const rows = this.#content.rows;
    this.#drawn = Math.min(this.#drawLimit, rows.length);
    this.#body.replaceChildren(...rows.slice(0, this.#drawn).map((row) => this.#rowElement(row)));
    this.#rowHeight = 0;  // the width may have changed how rows wrap
    this.#sizeRest();
    this.#viewChecked = false;
    this.#fillView();
  }

  // Draws more rows while the block below them comes within a screen of the table's view.
  #fillView() {
    const rows = this.#content?.rows;
    if (!rows) return;
    while (this.#drawn < rows.length &&
      this.#rest.getBoundingClientRect().top - this.#wrap.getBoundingClientRect().top <
        2 * this.#wrap.clientHeight + rowsPerStep * (this.#rowHeight || rowHeightGuess)) {
      this.#drawLimit = this.#drawn + rowsPerStep;
      const more = rows.slice(this.#drawn, this.#drawLimit);
      this.#body.append(...more.map((row) => this.#rowElement(row)));
      this.#drawn += more.length;
      this.#sizeRest();
    }
    this.#viewChecked = true;
  }

  // A series: every row the filter shows, under its series' heading.
  #drawWhole() {
    const { columns, groups, shown } = this.#content;
    const lines = [];
    for (const part of groups()) {
      lines.push(seriesHeading(part.heading, columns.length));
      for (const row of part.rows) if (shown(row)) lines.push(renderRow(row, columns, null));
    }
    this.#body.replaceChildren(...lines);
  }
}

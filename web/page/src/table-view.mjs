// The table of the referee's desk, drawn from what it is given to show:
//   the saves: {columns, sort, rows (the table's order, a live array), shown(row),
//     filtered, onSort(key), onOpen(row)}: a header that sorts, rows that open their save,
//     drawn on demand (SavesDrawing);
//   a game's series: {columns, groups() ([{heading, rows}]), shown(row)}: each series
//     under its heading, drawn whole, in the game's order (SeriesDrawing).
// Both draw through the one header renderer and the one row renderer (table-rendering.mjs).
import { fillCell, markSort, renderHeader, renderRow, seriesHeading } from "./table-rendering.mjs";

// Only the rows from the top of the table's order down to a little beyond what its scroll
// area shows are in the document; below them an empty row group (#tableRest, inside the
// table, so that its header stays in view over it) stands for the rest at their height,
// and scrolling toward it draws more. A batch of thousands of saves thus costs each frame
// the rows in view, not all of them.
// Invariant (while the saves are shown): rows[0 .. drawn) have their tr in the body, in
// that order, and nothing else is there.
const rowsPerStep = 50;
const rowHeightGuess = 36;

class SavesDrawing {
  #parts;
  #content = null;
  #elements = new WeakMap();  // a row's {tr, number, columns}, built at its first drawing
  #drawn = 0;
  #drawLimit = rowsPerStep;  // how many rows may be drawn, as far as the table was scrolled
  #rowHeight = 0;            // of a drawn row, for the block that stands for the rest
  #viewChecked = false;      // whether fill() has measured since the view last changed

  constructor(parts) {
    this.#parts = parts;
  }

  // Whether as many rows are drawn as may be: more rows then join below the view.
  get full() {
    return this.#drawn >= this.#drawLimit;
  }

  show(content) {
    this.#content = content;
    renderHeader(this.#parts.headRow, content.columns, content.onSort);
    this.redraw();
  }

  // The rows of the order from the top, as many as drawLimit says.
  redraw() {
    const rows = this.#content.rows;
    this.#drawn = Math.min(this.#drawLimit, rows.length);
    this.#parts.body.replaceChildren(...rows.slice(0, this.#drawn).map((row) => this.#rowElement(row)));
    this.#rowHeight = 0;  // the width may have changed how rows wrap
    this.sizeRest();
    this.#viewChecked = false;
    this.fill();
    if (this.#content.sort) markSort(this.#parts.headRow, this.#content.sort);
  }

  // A row put at `at` of the order: drawn there when it falls among the drawn rows.
  inserted(row, at) {
    if (!(at < this.#drawn || (at === this.#drawn && this.#drawn < this.#drawLimit))) return;
    const next = at < this.#drawn ? this.#elements.get(this.#content.rows[at + 1]).tr : null;
    this.#parts.body.insertBefore(this.#rowElement(row), next);
    this.#drawn += 1;
  }

  // After rows were inserted: the last drawn rows give way when there are more than may be
  // drawn.
  refresh(placed) {
    if (!placed) return;
    const rows = this.#content.rows;
    for (; this.#drawn > this.#drawLimit; --this.#drawn) this.#elements.get(rows[this.#drawn - 1]).tr.remove();
    this.sizeRest();
    // Rows a filter hides leave room in view that a measure only shows.
    if (!this.#viewChecked || this.#content.filtered) this.fill();
  }

  filterChanged() {
    const { rows, shown } = this.#content;
    for (let i = 0; i < this.#drawn; ++i) this.#elements.get(rows[i]).tr.hidden = !shown(rows[i]);
    this.sizeRest();
    this.#viewChecked = false;
    this.fill();
  }

  // After a judgement: what the filter shows may have changed (the cells are updated).
  judged() {
    if (this.#content.filtered) this.filterChanged();
  }

  // The cells of a row's element that its new judgement changed, whatever is shown.
  updateRow(row, before) {
    const element = this.#elements.get(row);
    if (!element) return;
    const now = row.report;
    element.columns.forEach((column, at) => {
      const i = column.report;
      if (at === 0 || i === undefined) return;
      const changed = now.cells[i] !== before.cells[i] ||
        (column.kind === "light" && (now.lamp.light !== before.lamp.light || now.lamp.words[0] !== before.lamp.words[0]));
      if (changed) fillCell(element.tr.cells[at], now, column);
    });
  }

  // The rows' elements are built again at their next drawing (after a change of columns).
  forget() {
    this.#elements = new WeakMap();
  }

  reset() {
    this.#drawn = 0;
    this.#drawLimit = rowsPerStep;
  }

  viewChanged() {
    this.#viewChecked = false;
  }

  // Draws more rows while the block below them comes within a screen of the table's view.
  fill() {
    const rows = this.#content.rows;
    const { rest, wrap, body } = this.#parts;
    while (this.#drawn < rows.length && rest.getBoundingClientRect().top - wrap.getBoundingClientRect().top <
        2 * wrap.clientHeight + rowsPerStep * (this.#rowHeight || rowHeightGuess)) {
      this.#drawLimit = this.#drawn + rowsPerStep;
      const more = rows.slice(this.#drawn, this.#drawLimit);
      body.append(...more.map((row) => this.#rowElement(row)));
      this.#drawn += more.length;
      this.sizeRest();
    }
    this.#viewChecked = true;
  }

  // The block below the drawn rows, as tall as the rows the filter shows there.
  sizeRest() {
    const rest = this.#numberRows();
    if (!this.#rowHeight && this.#drawn > 0) {
      const rows = this.#content.rows.slice(0, this.#drawn);
      const shown = rows.map((row) => this.#elements.get(row).tr).find((tr) => !tr.hidden);
      this.#rowHeight = shown ? shown.getBoundingClientRect().height : 0;
    }
    this.#parts.rest.style.height = `${Math.round(rest * (this.#rowHeight || rowHeightGuess))}px`;
  }

  #rowElement(row) {
    let element = this.#elements.get(row);
    if (!element) {
      const { columns, onOpen, render } = this.#content;
      element = { tr: render ? render(row) : renderRow(row, columns, onOpen), number: 0, columns };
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
    this.#parts.table.setAttribute("aria-rowcount", String(all + 1));
    return all - count;
  }
}

// A game's series: each under its heading, in the game's order, drawn on demand as the
// saves are (a SavesDrawing of the headings and rows, one after another). The engine
// judges a series as a whole, so every change judges and draws them anew: judged in
// slices between frames (groups() gives null until they are judged), while the series
// judged before the change stay in view.
class SeriesDrawing {
  #parts;
  #rows;
  #content = null;
  #timer = 0;
  #drawn = false;  // whether the series were drawn since show()

  constructor(parts) {
    this.#parts = parts;
    this.#rows = new SavesDrawing(parts);
  }

  get full() {
    return this.#rows.full;
  }

  // Whether the series are being judged, to be drawn when they are.
  get judging() {
    return this.#timer !== 0;
  }

  show(content) {
    this.#content = content;
    this.#drawn = false;
    this.#rows.reset();
    renderHeader(this.#parts.headRow, content.columns, null);
    this.#parts.body.replaceChildren();
    this.#parts.table.removeAttribute("aria-rowcount");
    this.sizeRest();
    this.#judge();
  }

  redraw() {}  // the columns do not sort a series

  inserted() {}

  refresh() {
    this.#judge();
  }

  // The drawing of the rows exists once the series were first judged.
  filterChanged() {
    if (this.#drawn) this.#rows.filterChanged();
  }

  judged() {
    this.#judge();
  }

  fill() {
    if (this.#drawn) this.#rows.fill();
  }

  sizeRest() {
    if (this.#drawn) this.#rows.sizeRest();
    else this.#parts.rest.style.height = "0px";
  }

  // Leaves the series: judging them stops.
  leave() {
    clearTimeout(this.#timer);
    this.#timer = 0;
  }

  #judge() {
    if (this.#timer) return;
    const groups = this.#content.groups();
    if (!groups) {
      this.#timer = setTimeout(() => {
        this.#timer = 0;
        this.#judge();
      }, 0);
      return;
    }
    this.#draw(groups);
  }

  #draw(groups) {
    const content = this.#content;
    const { columns, shown } = content;
    const items = [];
    for (const part of groups) {
      items.push({ heading: part.heading });
      items.push(...part.rows);
    }
    this.#rows.forget();
    this.#drawn = true;
    this.#rows.show({ columns, rows: items, shown: (item) => item.heading !== undefined || shown(item),
      get filtered() { return content.filtered; },
      render: (item) => (item.heading !== undefined ? seriesHeading(item.heading, columns.length)
        : renderRow(item, columns, null)) });
    this.#content.onDrawn?.();
  }
}

// Whether the browser draws scroll bars over the content rather than beside it: a box that
// always scrolls then keeps its whole width for its content.
function scrollbarsOverlay() {
  const probe = document.createElement("div");
  probe.className = "scrollbar-probe";
  document.body.append(probe);
  const overlay = probe.offsetWidth - probe.clientWidth === 0;
  probe.remove();
  return overlay;
}

export class TableView {
  #parts;
  #saves;
  #series;
  #drawing;
  #fillPending = false;

  constructor({ table, rest, wrap, empty }) {
    this.#parts = { table, headRow: table.tHead.rows[0], body: table.tBodies[0], rest, wrap, empty };
    this.#saves = new SavesDrawing(this.#parts);
    this.#series = new SeriesDrawing(this.#parts);
    this.#drawing = this.#saves;
    wrap.classList.toggle("overlay-scrollbar", scrollbarsOverlay());
    const fillSoon = () => {
      this.#saves.viewChanged();
      if (this.#fillPending) return;
      this.#fillPending = true;
      requestAnimationFrame(() => { this.#fillPending = false; this.#drawing.fill(); });
    };
    wrap.addEventListener("scroll", fillSoon, { passive: true });
    window.addEventListener("resize", fillSoon);
  }

  // Whether as many rows are drawn as may be: more rows then join below the view.
  get full() {
    return this.#drawing.full;
  }

  // Draws the header and the body from the top: the saves, or a game's series (groups).
  show(content) {
    this.#series.leave();
    this.#drawing = content.groups ? this.#series : this.#saves;
    this.#drawing.show(content);
  }

  // Whether the series are being judged, to be drawn when they are.
  get judging() {
    return this.#drawing === this.#series && this.#series.judging;
  }

  // After the order changed: the saves' rows again from the top.
  redraw() {
    this.#drawing.redraw();
  }

  // A row put at `at` of the order: drawn there when it falls among the drawn rows.
  inserted(row, at) {
    this.#drawing.inserted(row, at);
  }

  // After `placed` rows were read and put in the order (inserted); empty: none in all.
  refresh(placed, empty) {
    if (placed) this.#parts.empty.hidden = !empty;
    this.#drawing.refresh(placed);
  }

  // After the filter changed: the drawn rows hidden or shown.
  filterChanged() {
    this.#drawing.filterChanged();
  }

  // After the rows were judged again, their drawn cells already updated (updateRow).
  judged() {
    this.#drawing.judged();
  }

  updateRow(row, before) {
    this.#saves.updateRow(row, before);
  }

  forget() {
    this.#saves.forget();
  }

  clear() {
    this.#parts.body.replaceChildren();
    this.#saves.reset();
    this.#drawing.sizeRest();
    this.#parts.empty.hidden = false;
  }
}

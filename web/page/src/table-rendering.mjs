// The one header renderer and the one row renderer of the referee's table, for the saves
// and for a game's series alike: columns as table-columns.mjs makes them, rows as the
// batch holds them ({file, loadError?, report}).
import { both, words } from "./words.mjs";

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

// The row's lamp: a dot of its colour (none for a save that is not whole) and its words; a
// control that failed gives its error.
function fillLightCell(td, report, column) {
  if (report.lamp.state === "notJudged") {
    td.className = "failed";
    td.replaceChildren(report.cells[column.report]);
    return;
  }
  const dot = document.createElement("span");
  td.className = "lightcell";
  dot.className = `dot ${report.lamp.light}`;
  dot.setAttribute("aria-hidden", "true");
  td.replaceChildren(dot, both(report.lamp.words));
}

export function fillCell(td, report, column) {
  const i = column.report;
  if (column.kind === "referee") td.replaceChildren(words(report.cells[i], report.cellRussian?.[i]));
  else if (column.kind === "light") fillLightCell(td, report, column);
  else if (column.kind === "words") td.replaceChildren(both(report[column.key]));
  else if (report.cellRussian?.[i]) {
    td.classList.add("noted");
    td.replaceChildren(words(report.cells[i], report.cellRussian[i]));
  } else td.textContent = report.cells[i];
}

// A row of the table; with onOpen, it opens its save by a click or with Enter.
export function renderRow(row, columns, onOpen) {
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
export function renderHeader(headRow, columns, onSort) {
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

export function markSort(headRow, sort) {
  for (const th of headRow.cells) {
    const sorted = th.dataset.column === sort.column;
    if (sorted) th.setAttribute("aria-sort", sort.ascending ? "ascending" : "descending");
    else th.removeAttribute("aria-sort");
    th.querySelector(".arrow").textContent = sorted ? (sort.ascending ? "▲" : "▼") : "";
  }
}

export function seriesHeading(text, span) {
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

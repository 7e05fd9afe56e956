// The columns a table shows, from the engine's (engine.reportColumns()): each {key,
// header: [English, Russian], left (aligned left), byText (sorted by its text), kind (how
// its cell is filled), and its index in the row's cells and sort values (report)}. Kinds:
// "cell" the row's cell text (with its note in Russian when it has one), "light" the
// lamp's dot with its meaning, "words" the engine's [English, Russian] pair of the row
// (integrity, edited), "referee" one of the referee's columns (its cell with its Russian).

const wordsKeys = new Set(["integrity", "edited"]);

// The table of saves: the report's columns in the engine's order (the profile's last when
// one is chosen), the referee's among them only when chosen (a Set of their keys).
export function savesColumns(columns, refereeChosen) {
  const referee = new Set(columns.refereeKeys);
  return columns.keys.map((key, i) => ({ key, header: [columns.headers[i], columns.russianHeaders[i]],
    left: columns.align[i] === "left", byText: columns.sort[i] === "text", report: i,
    kind: key === "light" ? "light" : wordsKeys.has(key) ? "words" : referee.has(key) ? "referee" : "cell" }))
    .filter((column) => column.kind !== "referee" || refereeChosen.has(column.key));
}

// The table of one game's series (the engine's columns with `--series`): every cell as
// the report writes it.
export function seriesColumns(columns) {
  return columns.keys.map((key, i) => ({ key, header: [columns.headers[i], columns.russianHeaders[i]],
    left: columns.align[i] === "left", byText: columns.sort[i] === "text", report: i, kind: "cell" }));
}

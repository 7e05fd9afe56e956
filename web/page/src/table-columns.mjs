// The columns a table shows, from the engine's (engine.reportColumns()): each {key,
// header: [English, Russian], left (aligned left), byText (sorted by its text), kind (how
// its cell is filled), and its index in the row's cells (report) or in its referee cells
// (referee)}. Kinds: "cell" the row's cell text (with its note in Russian when it has
// one), "light" the lamp's dot with its meaning, "words" the engine's [English, Russian]
// pair of the row (integrity, edited), "referee" one of the referee's columns.

const wordsKeys = new Set(["integrity", "edited"]);

// The table of saves: the report's columns (the profile's last when one is chosen) and
// the referee's chosen ones (a Set of their keys) before the profile's.
export function savesColumns(columns, refereeChosen) {
  const report = columns.keys.map((key, i) => ({ key, header: [columns.headers[i], columns.russianHeaders[i]],
    left: columns.align[i] === "left", byText: columns.sort[i] === "text", report: i,
    kind: key === "light" ? "light" : wordsKeys.has(key) ? "words" : "cell" }));
  const referee = columns.refereeKeys.map((key, i) => ({ key,
    header: [columns.refereeHeaders[i], columns.refereeRussianHeaders[i]],
    left: key !== "players", byText: key !== "players", referee: i, kind: "referee" }))
    .filter((column) => refereeChosen.has(column.key));
  const at = report.findIndex((column) => column.key === "profile");
  return at < 0 ? [...report, ...referee] : [...report.slice(0, at), ...referee, ...report.slice(at)];
}

// The table of one game's series (the engine's columns with `--series`): every cell as
// the report writes it.
export function seriesColumns(columns) {
  return columns.keys.map((key, i) => ({ key, header: [columns.headers[i], columns.russianHeaders[i]],
    left: columns.align[i] === "left", byText: columns.sort[i] === "text", report: i, kind: "cell" }));
}

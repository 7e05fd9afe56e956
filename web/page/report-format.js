"use strict";
// The CSV of `vexmoor report --csv`, written the same way: the same columns, booleans as
// true/false, whole numbers as they are, the percentage in its shortest exact form as Qt
// prints it, fields with a comma, quote or line break quoted.

/* exported vexmoorCsv */

const kCsvColumns = ["file", "fileTime", "gameRecord", "turn", "year", "playSeconds", "reloads",
  "sessionSeconds", "reloadPercent", "edited", "maxReloads", "light", "error"];

// A number as QString::number(x, 'g', QLocale::FloatingPointShortest) writes it: the
// shortest digits that read back as x, in plain decimal or with an exponent ("1e+05",
// "1.5e-07"), whichever is shorter; plain decimal on a tie.
function qtShortest(x) {
  if (Number.isNaN(x)) return "nan";
  if (!Number.isFinite(x)) return x < 0 ? "-inf" : "inf";
  if (x === 0) return Object.is(x, -0) ? "-0" : "0";
  const sign = x < 0 ? "-" : "";
  const [mantissa, exponentText] = Math.abs(x).toExponential().split("e");
  const digits = mantissa.replace(".", "");
  const exponent = Number(exponentText);

  let decimal;
  if (exponent < 0) {
    decimal = "0." + "0".repeat(-exponent - 1) + digits;
  } else if (exponent + 1 >= digits.length) {
    decimal = digits + "0".repeat(exponent + 1 - digits.length);
  } else {
    decimal = digits.slice(0, exponent + 1) + "." + digits.slice(exponent + 1);
  }
  const exponentDigits = String(Math.abs(exponent)).padStart(2, "0");
  const scientific = (digits.length > 1 ? digits[0] + "." + digits.slice(1) : digits) + "e" +
    (exponent < 0 ? "-" : "+") + exponentDigits;
  return sign + (scientific.length < decimal.length ? scientific : decimal);
}

function csvField(text) {
  return /[,"\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

// One row: {file, loadError} for a save that could not be read; else {file, fileTime,
// facts, verdict | controlError}, facts as the engine gives them and verdict with the
// allowance's exact text.
function csvLine(row) {
  if (row.loadError) return [csvField(row.file), ...Array(11).fill(""), csvField(row.loadError)].join(",");
  const f = row.facts;
  const whole = (n) => String(n);
  return [
    csvField(row.file),
    row.fileTime,
    f.gameRecord ? "true" : "false",
    f.gameRecord ? whole(f.turn) : "",
    f.gameRecord ? whole(f.year) : "",
    whole(f.playSeconds),
    whole(f.reloads),
    whole(f.sessionSeconds),
    qtShortest(f.reloadPercent),
    f.edited ? "true" : "false",
    row.verdict ? row.verdict.maxReloadsText : "",
    row.verdict ? row.verdict.light : "",
    row.controlError ? csvField(row.controlError) : "",
  ].join(",");
}

function vexmoorCsv(rows) {
  return [kCsvColumns.join(","), ...rows.map(csvLine)].join("\n") + "\n";
}

if (typeof module === "object" && module.exports) {
  module.exports = { vexmoorCsv, qtShortest, csvLine };
}

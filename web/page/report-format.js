"use strict";
// The CSV of `vexmoor report --csv`, written the same way: the same columns, booleans as
// true/false, numbers in their shortest exact form as Qt prints them, fields with a comma,
// quote or line break quoted.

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

// One row: {file, error} for a save that could not be read or judged; else
// {file, fileTime, gameRecord, turn, year, playSeconds, reloads, sessionSeconds,
// reloadPercent, edited, maxReloads, light}. turn and year are empty without a GAME record.
function csvLine(row) {
  const values = row.error
    ? { file: row.file, error: row.error }
    : {
      ...row,
      turn: row.gameRecord ? row.turn : null,
      year: row.gameRecord ? row.year : null,
      error: null,
    };
  return kCsvColumns.map((name) => {
    const value = values[name];
    if (value === undefined || value === null) return "";
    if (typeof value === "boolean") return value ? "true" : "false";
    if (typeof value === "number") return qtShortest(value);
    return csvField(String(value));
  }).join(",");
}

function vexmoorCsv(rows) {
  return [kCsvColumns.join(","), ...rows.map(csvLine)].join("\n") + "\n";
}

if (typeof module === "object" && module.exports) {
  module.exports = { vexmoorCsv, qtShortest, csvLine };
}

// The reading token between engines (core/format/ReadingToken.h): one engine's token is good in
// another, as the page's engine takes its workers', and every call that takes a token
// refuses one that no engine wrote with the engine's message, whatever the page does.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { before, test } from "node:test";

import { realSavesDir } from "./support.mjs";
import { openEngine } from "./unit-support.mjs";

const parameters = { days: "30", sessions: "1.5", minMinutes: "30", separator: "." };
const profileBytes = readFileSync(fileURLToPath(new URL("../../profiles/cotm162-own-game.json", import.meta.url)));

let reader;
let judge;
let token;
before(async () => {
  [reader, judge] = [await openEngine(), await openEngine()];
  const bytes = readFileSync(join(realSavesDir, "cotm162.SAV"));
  const loaded = reader.load(reader.prepare("cotm162.SAV", bytes.length, bytes.subarray(0, 2)), bytes, ".");
  token = loaded.reading;
  assert.equal(judge.readProfile("own.json", profileBytes).error, undefined);
});

// Each call of the engine's interface that takes a token, as the page makes it.
const calls = {
  reportRow: (engine, reading) => engine.reportRow({ file: "a.sav", fileTime: "", reading }, parameters),
  reading: (engine, reading) => engine.reading(reading, "."),
  checkProfile: (engine, reading) => engine.checkProfile(profileBytes.toString("utf8"), reading),
  judgeSeries: (engine, reading) => engine.judgeSeries([{ file: "a.sav", fileTime: "", reading }], parameters),
  // The lamp of the save on show; an empty token there means that no save is on show.
  judge: (engine, reading) => engine.judge(parameters, 0, 0, false, { reading: reading || "-" }),
};

test("a token one engine wrote is good in another", () => {
  for (const [name, call] of Object.entries(calls)) {
    assert.deepEqual(call(judge, token), call(reader, token), name);
    assert.equal(call(judge, token).error, undefined, name);
  }
  assert.equal(judge.reading(token, ".").reading, token);
});

test("a token no engine wrote is refused by every call that takes one", () => {
  const digit = 4;  // in the turn
  const changed = token.slice(0, digit) + (token[digit] === "0" ? "1" : "0") + token.slice(digit + 1);
  const refusals = [
    [changed, "The save's reading was changed after the engine wrote it"],
    [token.slice(0, -2), "The save's reading was changed after the engine wrote it"],
    [`02${token.slice(2)}`, "The save's reading was written by another version of the engine"],
    ["", "The save's reading is not one this engine wrote"],
    ["[object Object]", "The save's reading is not one this engine wrote"],
  ];
  for (const [bad, message] of refusals) {
    for (const [name, call] of Object.entries(calls)) assert.deepEqual(call(judge, bad), { error: message }, name);
  }
});

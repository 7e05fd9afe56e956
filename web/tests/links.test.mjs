// The parameters as links and the browser's storage keep them (links.mjs,
// kept-settings.mjs), judged by the real engine under Node.
import assert from "node:assert/strict";
import { before, test } from "node:test";

import { KeptSettings } from "../page/src/kept-settings.mjs";
import { decimalSeparator, knownLanguage, linkedParameters, localText, parameterLink, portableText } from "../page/src/links.mjs";
import { openEngine } from "./unit-support.mjs";

let engine;
before(async () => { engine = await openEngine(); });

test("the decimal separator is the language's, English's where Intl does not know the language", () => {
  for (const [language, separator] of [["en-US", "."], ["de-DE", ","], ["ru-RU", ","], ["ja-JP", "."],
    ["C", "."], ["", "."], [undefined, "."]]) {
    assert.equal(decimalSeparator(language), separator, language);
  }
  assert.deepEqual(["C", "ru-RU", "xx"].map(knownLanguage), ["en", "ru-RU", "en"]);
});

test("a link carries the parameters with a point, and a browser of any language reads them as its own", () => {
  for (const separator of [".", ",", "٫"]) {
    const typed = { days: "30", sessions: `1${separator}25`, minutes: "45" };
    const portable = Object.fromEntries(Object.entries(typed).map(([k, v]) => [k, portableText(v, separator)]));
    assert.deepEqual(portable, { days: "30", sessions: "1.25", minutes: "45" }, separator);
    const link = parameterLink("file:///saves/index.html#days=1&old=2", portable);
    assert.equal(link, "file:///saves/index.html#days=30&sessions=1.25&minutes=45");
    const linked = linkedParameters(new URL(link).hash);
    assert.deepEqual(linked, portable);
    const back = Object.fromEntries(Object.entries(linked).map(([k, v]) => [k, localText(v, separator)]));
    assert.deepEqual(back, typed);
    // The engine judges the texts of the browser's language as the program judges the link's.
    const judged = (texts, sep) => engine.judge({ days: texts.days, sessions: texts.sessions,
      minMinutes: texts.minutes, separator: sep }, 86400 * 3, 20, false);
    assert.deepEqual(judged(back, separator), judged(portable, "."), separator);
    assert.equal(judged(back, separator).maxReloadsText, "38", separator);  // 30 days × 1.25
  }
});

test("a link names some parameters or none", () => {
  assert.deepEqual(linkedParameters("#sessions=2&x=1"), { sessions: "2" });
  assert.deepEqual(linkedParameters("days=7"), { days: "7" });
  assert.deepEqual(linkedParameters("#days=&minutes=1%2C5"), { days: "", minutes: "1,5" });
  for (const none of ["", "#", "#x=1"]) assert.equal(linkedParameters(none), null, none);
});

test("what the browser keeps survives a damaged entry and a browser that keeps nothing", () => {
  const items = new Map();
  const storage = { getItem: (key) => items.get(key) ?? null, setItem: (key, value) => items.set(key, value) };
  const kept = new KeptSettings(() => storage);
  assert.deepEqual(kept.remembered(), {});
  kept.remember({ parameters: { days: "20", sessions: "1.5", minutes: "30" } });
  kept.rememberProfile({ choice: "example:a.json", file: "a.json", name: "A", text: "{}" });
  kept.remember({ columns: ["players"] });
  assert.deepEqual(JSON.parse(items.get("vexmoor.desk")), { parameters: { days: "20", sessions: "1.5", minutes: "30" },
    profile: { example: "a.json" }, columns: ["players"] });
  kept.rememberProfile({ choice: "file", file: "mine.json", name: "Mine", text: "{\"name\": \"Mine\"}" });
  assert.deepEqual(kept.remembered().profile, { file: "mine.json", text: "{\"name\": \"Mine\"}" });
  kept.rememberProfile(null);
  assert.equal(kept.remembered().profile, null);
  items.set("vexmoor.desk", "{not json");
  assert.deepEqual(kept.remembered(), {});
  const refused = new KeptSettings(() => { throw new Error("SecurityError"); });
  assert.deepEqual(refused.remembered(), {});
  refused.remember({ columns: [] });
});

// Which files come in as saves (intake.mjs): a folder's as `vexmoor report FOLDER` takes
// them, a folder input's and a drop's, under Node.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { test } from "node:test";

import { chosenFolderEntries, droppedEntries, savesInFolder } from "../page/src/intake.mjs";
import { scratchDir, syntheticSave, vexmoor } from "./support.mjs";
import { fileOf, openEngine } from "./unit-support.mjs";

const folder = join(scratchDir(), "game");
mkdirSync(join(folder, "older"), { recursive: true });
const inFolder = ["b.sav", "A.SAV", "c.Sav", "notes.txt", "x.sav.bak", "a.sav", "Z.sav", "_.SAV"];
for (const name of inFolder) writeFileSync(join(folder, name), syntheticSave());
writeFileSync(join(folder, "older", "d.sav"), syntheticSave());
const files = inFolder.map((name) => fileOf(join(folder, name)));

const names = (entries) => entries.map((entry) => entry.name);
// The core's rule, through the engine.
const engine = await openEngine();
const isSave = (name) => engine.isSaveFileName(name);

test("a folder's saves are those `vexmoor report FOLDER` takes, in its order, one series", () => {
  const listed = vexmoor(["report", "--csv", "game"], join(folder, "..")).stdout.trim().split("\n").slice(1)
    .map((line) => line.split(",")[0]);
  const entries = savesInFolder("game", files, isSave);
  assert.deepEqual(names(entries), listed);
  assert.deepEqual(names(entries), ["game/A.SAV", "game/Z.sav", "game/_.SAV", "game/a.sav", "game/b.sav",
    "game/c.Sav"]);
  assert.ok(entries.every((entry) => entry.series === "game" && entry.file.name === entry.name.slice(5)));
});

test("a folder input gives the saves directly inside the folder chosen, not its subfolders'", () => {
  const relative = (file, path) => Object.defineProperty(file, "webkitRelativePath", { value: path });
  const chosen = [relative(fileOf(join(folder, "older", "d.sav")), "game/older/d.sav"),
    ...files.map((file) => relative(file, `game/${file.name}`))];
  assert.deepEqual(names(chosenFolderEntries(chosen, isSave)), names(savesInFolder("game", files, isSave)));
  assert.deepEqual(chosenFolderEntries([], isSave), []);
});

// A drop as the browser gives it: items with their file-system entries; a folder's reader
// hands its entries over a few at a time.
const fileItem = (file) => ({ kind: "file", getAsFile: () => file,
  webkitGetAsEntry: () => ({ isFile: true, isDirectory: false, name: file.name, file: (ok) => ok(file) }) });
const folderItem = (name, children) => ({ kind: "file", getAsFile: () => null, webkitGetAsEntry: () => ({
  isDirectory: true, name, createReader() {
    const left = [...children];
    return { readEntries: (ok) => setTimeout(() => ok(left.splice(0, 3))) };
  },
}) });

test("a drop gives files as they are and folders as their saves", async () => {
  const one = fileOf(join(folder, "b.sav"), "loose.sav");
  const subfolder = { isFile: false, isDirectory: true, name: "older" };
  const children = [...files.map((file) => fileItem(file).webkitGetAsEntry()), subfolder];
  const text = { kind: "string", getAsFile: () => null };
  const dropped = await droppedEntries({ items: [fileItem(one), text, folderItem("game", children)] }, isSave);
  assert.equal(dropped.folder, true);
  assert.deepEqual(names(dropped.entries), ["loose.sav", ...names(savesInFolder("game", files, isSave))]);
  assert.equal(dropped.entries[0].series, undefined, "the loose files are the series of files");
  assert.deepEqual(await droppedEntries({ items: [fileItem(one)] }, isSave),
    { entries: [{ file: one, name: "loose.sav" }], folder: false });
});

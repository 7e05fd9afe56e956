// Zip archives on the page (zip-intake.mjs) under Node, with the real engine and the page's
// worker code: an archive's saves, and every fault of a hostile one, give the rows and the
// CSV of `vexmoor report ARCHIVE.zip`; its folders are the series of `report --series`.
import assert from "node:assert/strict";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { describe, test } from "node:test";
import { deflateRawSync } from "node:zlib";

import { Batch } from "../page/src/batch-model.mjs";
import { textBytes } from "../page/src/engine-api.mjs";
import { fileEntries, savesInFolder } from "../page/src/intake.mjs";
import { archiveEntries, loadArchived, readArchived } from "../page/src/zip-intake.mjs";
import { realSavesDir, scratchDir, vexmoor } from "./support.mjs";
import { fileOf, inProcessPool, openEngine, readAll } from "./unit-support.mjs";
import { zipArchive } from "./zip-builder.mjs";

const defaults = { days: "30", sessions: "1.5", minMinutes: "30", separator: "." };
const scratch = scratchDir();
const cotm = readFileSync(join(realSavesDir, "cotm162.SAV"));
const unc = readFileSync(join(realSavesDir, "unc-test.sav"));
// A submission with every entry a row of its own: saves deflated and stored, in a folder,
// one named in CP866 as an old Windows archiver writes it, and the faults of a hostile
// archive (a checksum and sizes that lie, a zip bomb, a damaged stream and one with bytes
// after its end, names that climb out of any folder or are absolute), and a file that is
// no save.
writeFileSync(join(scratch, "submission.zip"), zipArchive([
  { name: "cotm162.SAV", data: cotm },
  { name: "player1/unc-test.sav", data: unc, deflated: false },
  { name: "player1/later.SAV", data: cotm },
  { name: Buffer.from("player1/\x8f\xe0\xa8.sav", "latin1"), data: unc },
  { name: "player1/checksum.sav", data: unc, crc: 0x1234 },
  { name: "bomb.sav", data: Buffer.alloc(1 << 20), size: 200_000_000 },
  { name: "lying.sav", data: unc, size: 1000 },
  { name: "short.sav", data: unc, size: unc.length + 1 },
  { name: "damaged.sav", data: unc, stored: Buffer.from([0xff, 0xff, 0xff]) },
  { name: "trailing.sav", data: unc, stored: Buffer.concat([deflateRawSync(unc), Buffer.from("junk")]) },
  { name: "../../escape.sav", data: unc },
  { name: "/etc/absolute.sav", data: unc, deflated: false },
  { name: "notes.txt", data: "not a save" },
]));
writeFileSync(join(scratch, "not-a-zip.zip"), Buffer.alloc(3000, "x"));
const cut = zipArchive([{ name: "a.sav", data: unc }, { name: "b.sav", data: unc }]);
cut[cut.lastIndexOf("PK\x01\x02") + 2] = "X".charCodeAt(0);  // the second entry of the directory
writeFileSync(join(scratch, "cut.zip"), cut);

const engine = await openEngine();
const workerEngine = openEngine();
const isArchive = (name) => engine.isZipName(name);
const command = (args) => vexmoor(["report", "--csv", ...args], scratch, "buffer").stdout;
// The page's CSV as the bytes it downloads.
const csvBytes = (text) => Buffer.from(textBytes(text));

// Each listed save read by a worker's code as it is: its CSV line.
async function entryLines(name) {
  const reader = await workerEngine;
  const lines = [];
  for (const entry of await archiveEntries(engine, fileOf(join(scratch, name)), name)) {
    if (entry.error) {
      lines.push(engine.unloadedRow(entry.name, entry.error).csv);
      continue;
    }
    const request = { file: entry.file, name: entry.name, zip: entry.zip, separator: "." };
    const result = await loadArchived(reader, request, await readArchived(reader, request));
    const row = { file: entry.name, fileTime: entry.fileTime, reading: result.reading };
    lines.push(result.error ? engine.unloadedRow(entry.name, result.error).csv : engine.reportRow(row, defaults).csv);
  }
  return lines;
}

describe("an archive's saves", () => {
  test("are the command's rows, each fault its row's error", async () => {
    const [header, ...expected] = command(["submission.zip"]).toString("latin1").split(/(?<=\n)/);
    const lines = await entryLines("submission.zip");
    assert.deepEqual(lines.map((line) => csvBytes(line).toString("latin1")), expected);
    assert.equal(engine.reportColumns().csvHeader, header);
    // The faults are the rows' own, the saves beside them loaded.
    assert.equal(lines.filter((line) => line.includes("Cannot load")).length, 6);
    assert.match(lines.find((line) => line.startsWith("submission.zip/bomb.sav")),
      /it is too large for a plain save \(200000000 bytes, at most 12000001\)/);
    assert.match(lines.find((line) => line.startsWith("submission.zip/../../escape.sav")), /,258,1340,/);
  });

  test("of an archive that is no zip, or whose directory ends early, give the archive's own row", async () => {
    const lines = [...await entryLines("not-a-zip.zip"), ...await entryLines("cut.zip")];
    assert.equal(lines.map((line) => csvBytes(line)).join(""), command(["not-a-zip.zip", "cut.zip"])
      .toString().split("\n").slice(1).join("\n"));
    assert.match(lines[0], /Cannot read the archive ""not-a-zip.zip"": it is not a zip archive/);
    assert.match(lines.at(-1), /Cannot read the archive ""cut.zip"" whole: its central directory is damaged after 1 entry/);
  });
});

describe("a batch", () => {
  // An archive given among files and one in a folder, as `report` takes them.
  mkdirSync(join(scratch, "game"), { recursive: true });
  writeFileSync(join(scratch, "game", "1.sav"), unc);
  writeFileSync(join(scratch, "game", "notes.txt"), "not a save");
  writeFileSync(join(scratch, "game", "more.ZIP"), zipArchive([{ name: "2.sav", data: cotm }, { name: "x/3.sav", data: unc }]));
  const folder = ["1.sav", "more.ZIP", "notes.txt"].map((name) => fileOf(join(scratch, "game", name)));

  async function readBatch() {
    const { pool } = inProcessPool({ engine: workerEngine });
    const batch = new Batch(engine, pool, { judgedWith: defaults });
    batch.add(fileEntries(["submission.zip", "cotm162.SAV"].map((name) => fileOf(join(scratch, name))), isArchive));
    batch.add(savesInFolder("game", folder, (name) => engine.isSaveFileName(name), isArchive));
    await readAll(batch);
    return batch;
  }

  test("reads an archive as a folder: the CSV of `report`, its folders series as `report --series` has them", async () => {
    writeFileSync(join(scratch, "cotm162.SAV"), cotm);
    const batch = await readBatch();
    const args = ["submission.zip", "cotm162.SAV", "game", "game/more.ZIP"];
    // Compared as Latin-1, byte for byte.
    assert.equal(csvBytes(batch.csv(false)).toString("latin1"), command(args).toString("latin1"));
    assert.equal(csvBytes(batch.csv(true)).toString("latin1"), command(["--series", ...args]).toString("latin1"));
    // The submission's top, ../../, /etc/ and player1/, the files, the folder, more.ZIP's top and x/.
    assert.equal(batch.series().length, 8);
  });
});

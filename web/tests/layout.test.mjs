// The page at every width from a phone's to a wide screen's, with a save loaded and the
// table filled: no control overlaps another or leaves its card, the page never scrolls
// sideways, names break only where they may, and the header stays in view.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe } from "node:test";

import {
  launchBrowser, openPage, realSavesDir, scratchDir, settled, syntheticSave, test, writeSave,
} from "./support.mjs";

const scratch = scratchDir();
const realSaves = readdirSync(realSavesDir).filter((n) => /\.(sav|SAV)$/.test(n))
  .map((n) => join(realSavesDir, n));
// unc-test.sav at turn 553, past its calendar's last turn (540), so that its year has a note.
const extended = readFileSync(join(realSavesDir, "unc-test.sav"));
extended.writeInt32LE(553, 8891 + 64);
const batch = [
  ...realSaves,
  writeSave(scratch, "extended.sav", extended),
  writeSave(scratch, "Conquests Autosave 1230 AD with a long name.SAV", syntheticSave()),
  writeSave(scratch, "kright_20110502-024124.SAV", syntheticSave({ turn: 300 })),
  writeSave(scratch, "cut.SAV", Buffer.from([0, 6, 1, 2, 3])),
];
const widths = [320, 360, 390, 450, 600, 730, 768, 820, 850, 900, 970, 1024, 1280, 1440, 1920, 2560];

// Every control's box, each with the card it belongs to, and the boxes of its text, which
// may run out of it (a caption wider than the room it was given runs under the field beside
// it though the boxes do not meet): pairs that overlap, text that leaves its own box,
// controls outside their card, and how far the page scrolls sideways.
function measure() {
  // Rows out of view skip their layout (content-visibility: auto), and Firefox then gives
  // their cells no width: every row is laid out while it measures.
  const laidOut = document.createElement("style");
  laidOut.textContent = "tbody tr { content-visibility: visible !important; }";
  document.head.append(laidOut);
  const controls = Array.from(document.querySelectorAll(
    ".card input:not(.visually-hidden), .card button, .card label.button, .card output, " +
    ".card .caption, .card .lamp, .card .meaning, .card .unit, .card summary, .card .error, " +
    ".card progress, #progressText"))
    .filter((e) => e.getClientRects().length > 0 && !e.closest(".tablewrap"));
  // The lines of an element's text as laid out, unless the element clips them.
  const textBoxes = (e) => {
    if (getComputedStyle(e).overflowX !== "visible") return [];
    const range = document.createRange();
    range.selectNodeContents(e);
    return Array.from(range.getClientRects()).filter((r) => r.width > 0.5 && r.height > 0.5);
  };
  const boxes = controls.map((e) => {
    const r = e.getBoundingClientRect();
    return { e, r, ink: [r, ...textBoxes(e)], card: e.closest(".card").getBoundingClientRect() };
  });
  const name = (e) => e.id || `${e.tagName.toLowerCase()}.${e.className}:${e.textContent.trim().slice(0, 24)}`;
  const meet = (a, b) => Math.min(a.right, b.right) - Math.max(a.left, b.left) > 0.5 &&
    Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top) > 0.5;
  const overlaps = [];
  const outside = [];
  const textOutside = [];
  for (let i = 0; i < boxes.length; ++i) {
    const a = boxes[i];
    const left = Math.min(...a.ink.map((r) => r.left));
    const right = Math.max(...a.ink.map((r) => r.right));
    if (left < a.card.left - 0.5 || right > a.card.right + 0.5) outside.push(name(a.e));
    if (left < a.r.left - 0.5 || right > a.r.right + 0.5) {
      textOutside.push(`${name(a.e)}: ${Math.round(Math.max(a.r.left - left, right - a.r.right))} px`);
    }
    for (let j = i + 1; j < boxes.length; ++j) {
      const b = boxes[j];
      if (a.e.contains(b.e) || b.e.contains(a.e)) continue;
      if (a.ink.some((ra) => b.ink.some((rb) => meet(ra, rb)))) {
        overlaps.push(`${name(a.e)} / ${name(b.e)}`);
      }
    }
  }
  // Cells that break inside a word: a cell whose text is wider than the cell.
  const brokenCells = Array.from(document.querySelectorAll("#table td, #table th"))
    .filter((td) => td.getClientRects().length > 0 && td.scrollWidth > td.clientWidth + 1)
    .map((td) => `${td.textContent}: ${td.scrollWidth} px in ${td.clientWidth}`);
  // Cells whose text runs out of them.
  const textOutsideCells = Array.from(document.querySelectorAll("#table td, #table th"))
    .filter((td) => td.getClientRects().length > 0).filter((td) => {
      const cell = td.getBoundingClientRect();
      return textBoxes(td).some((r) => r.left < cell.left - 0.5 || r.right > cell.right + 0.5);
    }).map((td) => td.textContent);
  // The file name beside its verdict: the light cell of each row starts on the row's first line.
  const rows = Array.from(document.querySelectorAll("#table tbody tr"));
  const apart = rows.filter((tr) => {
    const light = tr.querySelector("td[data-column=light]");
    return light && light.getClientRects().length === 0;
  }).length;
  // The table uses the width it has, no more.
  const wrap = document.getElementById("tablewrap");
  const tableOverflow = wrap.scrollWidth - wrap.clientWidth;
  // No scroll bar covers a cell: a bar beside the rows lies outside the client width, one
  // drawn over them (WebKitGTK's, Safari's; the box then keeps its whole width for its
  // content) inside its last px, up to 12 px wide when the pointer is on it. The table is
  // made short enough to scroll meanwhile.
  wrap.style.maxHeight = "120px";
  const overlaid = wrap.offsetWidth - wrap.clientWidth - 2 * wrap.clientLeft === 0 &&
    wrap.scrollHeight > wrap.clientHeight;
  const barLeft = wrap.getBoundingClientRect().left + wrap.clientLeft + wrap.clientWidth - (overlaid ? 12 : 0);
  const underBar = Array.from(document.querySelectorAll("#table tbody tr > :last-child"))
    .filter((cell) => cell.getClientRects().length > 0 && cell.getBoundingClientRect().right > barLeft + 0.5)
    .map((cell) => `${cell.textContent}: ${Math.round(cell.getBoundingClientRect().right - barLeft)} px`);
  wrap.style.maxHeight = "";
  const root = document.documentElement;
  laidOut.remove();
  return {
    overlaps, outside, textOutside, brokenCells, textOutsideCells, apart, tableOverflow, underBar,
    sideways: root.scrollWidth - root.clientWidth,
  };
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

for (const locale of ["en-US", "ru-RU"]) {
  describe(`from 320 to 2560 px (${locale})`, () => {
    let opened;
    before(async () => {
      opened = await openPage(browser, { locale });
      const { page } = opened;
      await page.setInputFiles("#file", realSaves[0]);
      await settled(page);
      await page.click("#details summary");
      await page.setInputFiles("#batch", batch);
      await settled(page);
      await page.fill("#days", "abc");  // the error under the parameters takes room as well
    });

    for (const width of widths) {
      test(`no overlaps and no sideways scrolling at ${width} px (${locale})`, async () => {
        const { page } = opened;
        await page.setViewportSize({ width, height: 900 });
        const shown = await page.evaluate(measure);
        assert.deepEqual(shown.overlaps, [], `overlaps at ${width} px`);
        assert.deepEqual(shown.textOutside, [], `text out of its box at ${width} px`);
        assert.deepEqual(shown.outside, [], `outside the card at ${width} px`);
        assert.equal(shown.sideways, 0, `sideways scrolling at ${width} px`);
        assert.deepEqual(shown.brokenCells, [], `cells broken inside a word at ${width} px`);
        assert.deepEqual(shown.textOutsideCells, [], `text out of its cell at ${width} px`);
        assert.equal(shown.apart, 0, `a verdict not beside its file at ${width} px`);
        assert.ok(shown.tableOverflow <= 0, `the table scrolls sideways at ${width} px`);
        assert.deepEqual(shown.underBar, [], `cells under the table's scroll bar at ${width} px`);
      });
    }

    test(`no page error at any width (${locale})`, () => assert.deepEqual(opened.problems, []));
  });
}

test("file names break only between words or after _ - . with the whole name as tooltip", async () => {
  const { page } = await openPage(browser);
  await page.setViewportSize({ width: 390, height: 800 });
  await page.setInputFiles("#batch", batch);
  await settled(page);
  const cell = page.locator("#table td.file", { hasText: "kright_" });
  assert.equal(await cell.getAttribute("title"), "kright_20110502-024124.SAV");
  // Each line of the name ends at a place it may break.
  const lines = await cell.evaluate((td) => {
    const range = document.createRange();
    const text = td.textContent;
    const tops = [];
    let line = "";
    let top = null;
    const walker = document.createTreeWalker(td, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      for (let i = 0; i < node.length; ++i) {
        range.setStart(node, i);
        range.setEnd(node, i + 1);
        const y = range.getClientRects()[0]?.top;
        if (top !== null && y > top + 2) {
          tops.push(line);
          line = "";
        }
        top = y;
        line += node.data[i];
      }
    }
    tops.push(line);
    return { tops, text };
  });
  for (const line of lines.tops.slice(0, -1)) assert.match(line, /[_.\- ]$/, JSON.stringify(lines.tops));
});

test("the table's header stays in view while its rows scroll", async () => {
  const { page } = await openPage(browser);
  await page.setViewportSize({ width: 1024, height: 600 });
  await page.setInputFiles("#batch", Array(40).fill(batch).flat().map((f, i) => ({
    name: `save-${i}.sav`, mimeType: "application/octet-stream",
    buffer: syntheticSave({ turn: i + 1 }),
  })));
  await settled(page);
  const headerTop = async () => page.evaluate(() => {
    const wrap = document.getElementById("tablewrap");
    return document.querySelector("#table th").getBoundingClientRect().top - wrap.getBoundingClientRect().top;
  });
  assert.ok(await headerTop() < 2);
  await page.evaluate(() => { document.getElementById("tablewrap").scrollTop = 2000; });
  assert.ok(Math.abs(await headerTop()) < 2, "the header stays at the top of the table");
});

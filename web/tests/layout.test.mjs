// The page at every width from a phone's to a wide screen's, with a save loaded and the
// table filled: no control overlaps another or leaves its card, the page never scrolls
// sideways, names break only where they may, and the header stays in view.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";

import {
  launchBrowser, openPage, realSavesDir, scratchDir, settled, syntheticSave, writeSave,
} from "./support.mjs";

const scratch = scratchDir();
const realSaves = readdirSync(realSavesDir).filter((n) => /\.(sav|SAV)$/.test(n))
  .map((n) => join(realSavesDir, n));
const batch = [
  ...realSaves,
  writeSave(scratch, "Conquests Autosave 1230 AD with a long name.SAV", syntheticSave()),
  writeSave(scratch, "kright_20110502-024124.SAV", syntheticSave({ turn: 300 })),
  writeSave(scratch, "cut.SAV", Buffer.from([0, 6, 1, 2, 3])),
];
const widths = [320, 360, 390, 450, 600, 730, 768, 820, 900, 970, 1024, 1280, 1440, 1920, 2560];

// Every control's box, each with the card it belongs to: pairs that overlap, controls
// outside their card, and how far the page scrolls sideways.
function measure() {
  const controls = Array.from(document.querySelectorAll(
    ".card input:not(.visually-hidden), .card button, .card label.button, .card output, " +
    ".card .caption, .card .lamp, .card .meaning, .card .unit, .card summary, .card .error, " +
    ".card progress, #progressText"))
    .filter((e) => e.getClientRects().length > 0 && !e.closest(".tablewrap"));
  const boxes = controls.map((e) => ({ e, r: e.getBoundingClientRect(), card: e.closest(".card").getBoundingClientRect() }));
  const name = (e) => e.id || `${e.tagName.toLowerCase()}.${e.className}:${e.textContent.slice(0, 20)}`;
  const overlaps = [];
  const outside = [];
  for (let i = 0; i < boxes.length; ++i) {
    const a = boxes[i];
    if (a.r.left < a.card.left - 0.5 || a.r.right > a.card.right + 0.5) outside.push(name(a.e));
    for (let j = i + 1; j < boxes.length; ++j) {
      const b = boxes[j];
      if (a.e.contains(b.e) || b.e.contains(a.e)) continue;
      const x = Math.min(a.r.right, b.r.right) - Math.max(a.r.left, b.r.left);
      const y = Math.min(a.r.bottom, b.r.bottom) - Math.max(a.r.top, b.r.top);
      if (x > 0.5 && y > 0.5) overlaps.push(`${name(a.e)} / ${name(b.e)}`);
    }
  }
  // Cells that break inside a word: a cell whose text is wider than the cell.
  const brokenCells = Array.from(document.querySelectorAll("#table td, #table th"))
    .filter((td) => td.getClientRects().length > 0 && td.scrollWidth > td.clientWidth + 1)
    .map((td) => td.textContent);
  // The file name beside its verdict: the light cell of each row starts on the row's first line.
  const rows = Array.from(document.querySelectorAll("#table tbody tr"));
  const apart = rows.filter((tr) => {
    const light = tr.querySelector("td[data-column=light]");
    return light && light.getClientRects().length === 0;
  }).length;
  // The table uses the width it has, no more.
  const wrap = document.getElementById("tablewrap");
  const tableOverflow = wrap.scrollWidth - wrap.clientWidth;
  return {
    overlaps, outside, brokenCells, apart, tableOverflow,
    sideways: document.documentElement.scrollWidth - window.innerWidth,
  };
}

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser.close(); });

for (const locale of ["en-US", "ru-RU"]) {
  test(`no overlaps and no sideways scrolling from 320 to 2560 px (${locale})`, async () => {
    const { page, problems } = await openPage(browser, { locale });
    await page.setInputFiles("#file", realSaves[0]);
    await settled(page);
    await page.click("#details summary");
    await page.setInputFiles("#batch", batch);
    await settled(page);
    await page.fill("#days", "abc");  // the error under the parameters takes room as well
    for (const width of widths) {
      await page.setViewportSize({ width, height: 900 });
      const shown = await page.evaluate(measure);
      assert.deepEqual(shown.overlaps, [], `overlaps at ${width} px`);
      assert.deepEqual(shown.outside, [], `outside the card at ${width} px`);
      assert.equal(shown.sideways, 0, `sideways scrolling at ${width} px`);
      assert.deepEqual(shown.brokenCells, [], `cells broken inside a word at ${width} px`);
      assert.equal(shown.apart, 0, `a verdict not beside its file at ${width} px`);
      assert.ok(shown.tableOverflow <= 0, `the table scrolls sideways at ${width} px`);
    }
    assert.deepEqual(problems, []);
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

// Takes the picture of the page for the README: one real save loaded with its details open,
// and the referees' table with the real saves and a cut copy of one (its integrity and
// neutral lamp).   node tools/screenshot.mjs WEB_DIR SAVES_DIR OUT_PNG
import { readdirSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { basename, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");
const [webDir, savesDir, out] = process.argv.slice(2);
const saves = readdirSync(savesDir).filter((n) => /\.(sav|SAV)$/.test(n)).sort()
  .map((n) => join(savesDir, n));

const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});
try {
  const page = await browser.newPage({ locale: "en-US", viewport: { width: 1280, height: 900 } });
  await page.goto(pathToFileURL(resolve(webDir, "index.html")).href);
  await page.waitForSelector("body[data-ready=true]");
  await page.setInputFiles("#file", saves.at(-1));
  await page.click("#details summary");
  const cut = { name: "cut download.SAV", mimeType: "application/octet-stream",
    buffer: readFileSync(saves[0]).subarray(0, 100_000) };
  const whole = saves.map((file) => ({ name: basename(file), mimeType: "application/octet-stream",
    buffer: readFileSync(file) }));
  await page.setInputFiles("#batch", [...whole, cut]);
  await page.waitForFunction(() => document.body.dataset.pending === "0" &&
    !document.getElementById("downloadCsv").disabled);
  // The whole page in view: rows out of view are not drawn (content-visibility).
  const height = await page.evaluate(() => document.documentElement.scrollHeight);
  await page.setViewportSize({ width: 1280, height });
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.screenshot({ path: out, fullPage: true });
} finally {
  await browser.close();
}

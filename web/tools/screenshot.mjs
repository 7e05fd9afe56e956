// Takes the picture of the page for the README: one real save loaded, and both real saves
// in the referees' table.   node tools/screenshot.mjs WEB_DIR SAVES_DIR OUT_PNG
import { readdirSync } from "node:fs";
import { createRequire } from "node:module";
import { join, resolve } from "node:path";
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
  const page = await browser.newPage({ locale: "en-US", viewport: { width: 1040, height: 900 } });
  await page.goto(pathToFileURL(resolve(webDir, "index.html")).href);
  await page.waitForSelector("body[data-ready=true]");
  await page.setInputFiles("#file", saves.at(-1));
  await page.setInputFiles("#batch", saves);
  await page.waitForFunction(() => !document.getElementById("downloadCsv").disabled);
  await page.screenshot({ path: out, fullPage: true });
} finally {
  await browser.close();
}

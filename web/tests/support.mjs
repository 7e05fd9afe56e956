// What the page tests share: the page and the program under test, the browser, synthetic
// saves and the program's own answers for comparison.
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, utimesSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

import { launchEngine } from "./engines/index.mjs";

export { engineLabel, engineName, lacks, test } from "./engines/index.mjs";

const require = createRequire(import.meta.url);

function required(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (web/tests/run.sh sets it)`);
  return value;
}

export const webDir = resolve(required("VEXMOOR_WEB_DIR"));
export const vexmoorBinary = resolve(required("VEXMOOR_BINARY"));
export const realSavesDir = resolve(required("VEXMOOR_SAVES_DIR"));

// The page opened from disk, and the same build served from 127.0.0.1 (see serveFolder).
export const filePageUrl = pathToFileURL(join(webDir, "index.html")).href;
export const httpPageUrl = `${(await serveFolder(webDir, { unref: true })).url}index.html`;
// Where the tests open the page: from disk, as a player opens a downloaded copy.
export const pageUrl = filePageUrl;

// The engine's browser (VEXMOOR_ENGINE, see engines/index.mjs).
export const launchBrowser = launchEngine;

// A page of its own, with the browser's language, colour scheme and time zone (TZ unless
// given) set and, when given, a script run before the page's own; every request it makes is
// recorded so that a test can show nothing left the machine. Waits until the page is ready
// unless told not to.
export async function openPage(browser, { locale = "en-US", colorScheme = "light", timezone,
  url = pageUrl, initScript, ready = true } = {}) {
  const opened = await browser.newPage({ locale, colorScheme, timezone });
  if (initScript) await opened.page.addInitScript(initScript);
  await opened.page.goto(url);
  if (ready) await opened.page.waitForSelector("body[data-ready=true]", { timeout: 20000 });
  return opened;
}

// Waits until the workers have answered everything asked of them and the page has drawn it.
export async function settled(page) {
  await page.waitForFunction(() => document.body.dataset.pending === "0", null, { timeout: 60000 });
  // Rows read are drawn at the next frame.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve())));
}

export async function loadSave(page, file) {
  await page.setInputFiles("#file", file);
  await settled(page);
}

// The fields of the upper card, as shown.
export async function shownFields(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    return {
      turn: text("turn"), year: text("year"), playTime: text("playTime"), reloads: text("reloads"),
      sessionTime: text("sessionTime"), reloadPercent: text("reloadPercent"),
      maxReloads: text("maxReloads"), error: text("error"), meaning: text("lightMeaning"),
      edited: document.getElementById("edited").checked,
      light: document.getElementById("light").dataset.light,
    };
  });
}

// The CSV the page offers for download, as text.
export async function downloadedCsv(page) {
  await settled(page);
  await page.waitForFunction(() => !document.getElementById("downloadCsv").disabled);
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#downloadCsv")]);
  const chunks = [];
  for await (const chunk of await download.createReadStream()) chunks.push(chunk);
  return Buffer.concat(chunks).toString("utf8");
}

// Runs the desktop program; stdout, stderr (texts, or Buffers of their bytes for the
// encoding "buffer") and the exit status.
export function vexmoor(args, cwd, encoding = "utf8") {
  const run = spawnSync(vexmoorBinary, args, { cwd, encoding, env: process.env });
  if (run.error) throw run.error;
  return { stdout: run.stdout, stderr: run.stderr, status: run.status };
}

// `vexmoor report --json` for some files: one object per file, in order.
export function reportJson(files, cwd, parameters = []) {
  const { stdout } = vexmoor(["report", "--json", ...parameters, ...files], cwd);
  return stdout.trim().split("\n").map((line) => JSON.parse(line));
}

// The message `vexmoor report` gives for rejected parameters.
export function parameterMessage(parameters) {
  const { stderr, status } = vexmoor(["report", ...parameters, "no-such.sav"]);
  if (status !== 2) throw new Error(`vexmoor report accepted ${parameters.join(" ")}`);
  return stderr.trim().replace(/^vexmoor report: /, "");
}

// As the window's error box shows a message: a closing "." after a letter or digit.
export function asShown(message) {
  return message.charCodeAt(message.length - 1) > 0x2e ? `${message}.` : message;
}

export function scratchDir() {
  return mkdtempSync(join(tmpdir(), "vexmoor-web-"));
}

// A plain save with what the analysis reads: a GAME record (header value, the editor's
// mark, turn, playing time in milliseconds) and an RPLS section whose records have the
// given type bytes. Zero bytes pad it to `size` when given.
export function syntheticSave({ header = 848, turn = 100, playMs = 3725000, edited = false,
  types = "TTTE", game = true, size = 0 } = {}) {
  const gameRecord = Buffer.alloc(700);
  gameRecord.write("GAME", 0, "latin1");
  gameRecord.writeInt32LE(header, 4);
  if (edited) gameRecord[19] = 0x40;
  gameRecord.writeInt32LE(turn, 64);
  gameRecord.writeInt32LE(playMs, 604);
  const rpls = Buffer.alloc(11 + 17 * types.length);
  rpls.write("RPLS", 0, "latin1");
  for (let k = 0; k < types.length; ++k) rpls.write(types[k], 11 + 17 * k, "latin1");
  const parts = [Buffer.from("CIV3 synthetic save\0", "latin1")];
  if (game) parts.push(gameRecord);
  if (types.length) parts.push(rpls);
  const body = Buffer.concat(parts);
  return size > body.length ? Buffer.concat([body, Buffer.alloc(size - body.length)]) : body;
}

// Writes a file, with the given modification time (a Date) when there is one.
export function writeSave(dir, name, bytes, modified) {
  const path = join(dir, name);
  writeFileSync(path, bytes);
  if (modified) utimesSync(path, modified, modified);
  return path;
}

// A static host for the files of one folder, on the loopback address only: its url and
// stop(), which cuts the network to it.
// With unref, the host keeps no test process running.
export async function serveFolder(dir, { unref = false } = {}) {
  const types = { ".html": "text/html; charset=utf-8", ".js": "text/javascript",
    ".png": "image/png", ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json" };
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://host").pathname).slice(1) || "index.html";
    let body;
    try {
      if (name.includes("/")) throw new Error("no folders here");
      body = readFileSync(join(dir, name));
    } catch {
      response.statusCode = 404;
      response.end();
      return;
    }
    response.setHeader("Content-Type", types[extname(name)] || "application/octet-stream");
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  if (unref) {
    server.unref();
    server.on("connection", (socket) => socket.unref());
  }
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    stop: () => new Promise((resolve) => {
      server.closeAllConnections();
      server.close(resolve);
    }),
  };
}

// Runs axe-core (pinned in package-lock.json) on the page as it stands: its violations,
// each as "rule: the elements it names".
const axeSource = readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");
export async function axeViolations(page) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.evaluate(axeSource);
  const violations = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ["violations"] });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  });
  return violations;
}

// Makes a built page installable and usable offline when it is hosted: writes the web
// app manifest and the service worker beside index.html, the worker holding the SHA-256
// of every file of the build (the icons are already there).
//   node installable.mjs PAGE_DIR OUT_DIR
import { createHash } from "node:crypto";
import { copyFileSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [pageDir, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node installable.mjs PAGE_DIR OUT_DIR");
  process.exit(2);
}

copyFileSync(join(pageDir, "manifest.webmanifest"), join(outDir, "manifest.webmanifest"));
const manifest = JSON.parse(readFileSync(join(outDir, "manifest.webmanifest"), "utf8"));
const names = ["index.html", "manifest.webmanifest", ...manifest.icons.map((icon) => icon.src)];

const files = {};
for (const name of names) {
  files[name] = createHash("sha256").update(readFileSync(join(outDir, name))).digest("hex");
}
const version = createHash("sha256").update(JSON.stringify(files)).digest("hex").slice(0, 16);
const build = `const build = ${JSON.stringify({ version, files }, null, 2)};`;

const worker = readFileSync(join(pageDir, "service-worker.js"), "utf8");
if (!worker.includes("/* @build */")) throw new Error("service-worker.js has no /* @build */ line");
writeFileSync(join(outDir, "service-worker.js"), worker.replace("/* @build */", () => build));

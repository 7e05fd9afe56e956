// Puts the page together as one self-contained file: the style sheet, the engine (its
// WebAssembly inlined by the compiler), the page's modules bundled by esbuild (pinned in
// web/package-lock.json) into one script, the worker's modules bundled the same way into
// its source (a text the page starts its workers from, so that file:// needs no fetch),
// the example competition profiles (each *.json of PROFILES_DIR, by file name) and the
// hosted copy's install script; the title is the window's caption (app/window/Form1.ui)
// and the heading names the program's version (CMakeLists.txt), both from the sources.
//   node assemble.mjs ENGINE_JS PAGE_DIR OUT_HTML PROFILES_DIR
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { build } from "esbuild";

const [engineFile, pageDir, outFile, profilesDir] = process.argv.slice(2);
if (!profilesDir) {
  console.error("usage: node assemble.mjs ENGINE_JS PAGE_DIR OUT_HTML PROFILES_DIR");
  process.exit(2);
}
const profiles = readdirSync(profilesDir).filter((name) => name.endsWith(".json")).sort()
  .map((file) => ({ file, text: readFileSync(join(profilesDir, file), "utf8") }));
const read = (name) => readFileSync(join(pageDir, name), "utf8");
const sources = fileURLToPath(new URL("../..", import.meta.url));

// One match of pattern in a source file, or the build stops.
function fromSource(file, pattern) {
  const match = pattern.exec(readFileSync(join(sources, file), "utf8"));
  if (!match) throw new Error(`${file} does not hold ${pattern}`);
  return match[1];
}
const version = fromSource("CMakeLists.txt", /^project\(vexmoor VERSION ([0-9.]+)/m);
const xmlText = (text) => text.replace(/&lt;/g, "<").replace(/&gt;/g, ">").replace(/&quot;/g, '"')
  .replace(/&apos;/g, "'").replace(/&amp;/g, "&");
const htmlText = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
const windowTitle = xmlText(fromSource("app/window/Form1.ui",
  /<property name="windowTitle">\s*<string[^>]*>([^<]*)<\/string>/));

// The browsers the README names: Chrome and Edge 95, Firefox 100, Safari 15.2. esbuild
// writes the modules' syntax for them, or fails the build where it cannot.
const browsers = ["chrome95", "edge95", "firefox100", "safari15.2"];

// One module and all it imports as one classic script (an IIFE: no module loading, which
// file:// would refuse). The comments that name each module give its path from the page's
// folder, so the bundle is the same bytes wherever the sources are checked out.
async function bundle(entry) {
  const result = await build({ absWorkingDir: resolve(pageDir), entryPoints: [join("src", entry)],
    bundle: true, format: "iife",
    target: browsers, charset: "utf8", banner: { js: "\"use strict\";" }, write: false, logLevel: "warning" });
  return result.outputFiles[0].text;
}

// Text inside a script element ends at the first "</script"; "<!--" changes how the
// browser reads what follows. Neither may appear.
function scriptText(name, text) {
  if (/<\/script|<!--/i.test(text)) throw new Error(`${name} cannot be inlined: it holds </script or <!--`);
  return text;
}
const script = (id, name, text, type = "") =>
  `<script id="${id}"${type ? ` type="${type}"` : ""}>\n${scriptText(name, text)}\n</script>`;

const scripts = [
  script("engine-source", engineFile, readFileSync(engineFile, "utf8")),
  script("worker-source", "worker.mjs", await bundle("worker.mjs"), "text/plain"),
  script("example-profiles", profilesDir, JSON.stringify(profiles), "application/json"),
  script("app", "main.mjs", await bundle("main.mjs")),
  script("install", "install.js", read("install.js")),
].join("\n");

const html = read("index.html")
  .replace("<!-- @title -->", () => htmlText(windowTitle))
  .replace("<!-- @version -->", () => htmlText(version))
  .replace("<!-- @style -->", () => `<style>\n${read("style.css")}</style>`)
  .replace("<!-- @scripts -->", () => scripts);
if (html.includes("<!-- @")) throw new Error("index.html has a placeholder left");
writeFileSync(outFile, html);

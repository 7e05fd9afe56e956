// Puts the page together as one self-contained file: the style sheet, the engine (its
// WebAssembly inlined by the compiler), the page's modules bundled by esbuild
// (bundle.mjs) into one script, the worker's modules bundled the same way into its source
// (a text the page starts its workers from, so that file:// needs no fetch), the example
// competition profiles (each *.json of PROFILES_DIR, by file name) and the hosted copy's
// install script; the title is the window's caption (app/window/Form1.ui) and the heading
// names the program's version (CMakeLists.txt), both from the sources.
//   node assemble.mjs ENGINE_JS PAGE_DIR OUT_HTML PROFILES_DIR
import { createHash } from "node:crypto";
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { bundle } from "./bundle.mjs";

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

// Text inside a script element ends at the first "</script"; "<!--" changes how the
// browser reads what follows. Neither may appear; nor may a carriage return or NUL, which
// the browser's parser changes, so that the text it hashes would not be the one hashed here.
function scriptText(name, text) {
  if (/<\/script|<!--/i.test(text)) throw new Error(`${name} cannot be inlined: it holds </script or <!--`);
  if (/[\r\0]/.test(text)) throw new Error(`${name} cannot be inlined: it holds a carriage return or NUL`);
  return text;
}
const script = (id, name, text, type = "") =>
  `<script id="${id}"${type ? ` type="${type}"` : ""}>\n${scriptText(name, text)}\n</script>`;

const scripts = [
  script("engine-source", engineFile, readFileSync(engineFile, "utf8")),
  script("worker-source", "worker.mjs", await bundle(pageDir, "worker.mjs"), "text/plain"),
  script("example-profiles", profilesDir, JSON.stringify(profiles), "application/json"),
  script("app", "main.mjs", await bundle(pageDir, "main.mjs")),
  script("install", "install.js", read("install.js")),
].join("\n");

const html = read("index.html")
  .replace("<!-- @title -->", () => htmlText(windowTitle))
  .replace("<!-- @version -->", () => htmlText(version))
  .replace("<!-- @style -->", () => `<style>\n${read("style.css")}</style>`)
  .replace("<!-- @scripts -->", () => scripts);
if (html.includes("<!-- @")) throw new Error("index.html has a placeholder left");
writeFileSync(outFile, withScriptHashes(html));

// The Content-Security-Policy runs no script but the page's own: its script-src names the
// SHA-256 of each script element that the browser runs (those without a type, or of a
// JavaScript type; the worker's source and the profiles are data), taken from the page as
// it is written, so no script can change after it was hashed. The policy may not allow
// inline scripts or eval in general ('wasm-unsafe-eval', compiling WebAssembly, is not
// eval of text).
function withScriptHashes(page) {
  const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(page);
  if (!policy || !policy[1].includes("@script-hashes")) {
    throw new Error("index.html has no Content-Security-Policy with @script-hashes in its script-src");
  }
  // The directives that govern scripts: script-src and its -elem and -attr parts, and
  // default-src where they are missing.
  const directives = policy[1].split(";").map((directive) => directive.trim().split(/\s+/));
  const forScripts = directives.filter(([name]) => /^(script-src(-elem|-attr)?|default-src)$/.test(name));
  const scriptSrc = directives.find(([name]) => name === "script-src");
  if (!scriptSrc || !scriptSrc.includes("@script-hashes") ||
      forScripts.some((sources) => sources.some((source) => /^'unsafe-(inline|eval|hashes)'$/.test(source)))) {
    throw new Error("the Content-Security-Policy must hash the page's scripts and allow no other inline script or eval");
  }
  const hashes = [];
  for (const [, attributes, text] of page.matchAll(/<script\b([^>]*)>([\s\S]*?)<\/script>/gi)) {
    if (/\ssrc=/i.test(attributes)) throw new Error("the page loads no script from elsewhere");
    const type = /\stype="([^"]*)"/i.exec(attributes);
    if (type && !/^(text\/javascript|module)$/i.test(type[1])) continue;
    hashes.push(`'sha256-${createHash("sha256").update(text, "utf8").digest("base64")}'`);
  }
  return page.replace("@script-hashes", () => hashes.join(" "));
}

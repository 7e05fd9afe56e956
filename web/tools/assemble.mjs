// Puts the page together as one self-contained file: the style sheet, the engine (its
// WebAssembly inlined by the compiler), the page's scripts, the worker's source and the
// example competition profiles (each *.json of PROFILES_DIR, by file name).
//   node assemble.mjs ENGINE_JS PAGE_DIR OUT_HTML PROFILES_DIR
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";

const [engineFile, pageDir, outFile, profilesDir] = process.argv.slice(2);
if (!profilesDir) {
  console.error("usage: node assemble.mjs ENGINE_JS PAGE_DIR OUT_HTML PROFILES_DIR");
  process.exit(2);
}
const profiles = readdirSync(profilesDir).filter((name) => name.endsWith(".json")).sort()
  .map((file) => ({ file, text: readFileSync(join(profilesDir, file), "utf8") }));
const read = (name) => readFileSync(join(pageDir, name), "utf8");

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
  script("engine-api", "engine-api.js", read("engine-api.js")),
  script("worker-source", "worker.js", read("worker.js"), "text/plain"),
  script("example-profiles", profilesDir, JSON.stringify(profiles), "application/json"),
  script("app", "app.js", read("app.js")),
  script("install", "install.js", read("install.js")),
].join("\n");

const html = read("index.html")
  .replace("<!-- @style -->", () => `<style>\n${read("style.css")}</style>`)
  .replace("<!-- @scripts -->", () => scripts);
if (html.includes("<!-- @")) throw new Error("index.html has a placeholder left");
writeFileSync(outFile, html);

// The page's modules as the page runs them: one module and all it imports bundled by
// esbuild (pinned in web/package-lock.json) into one classic script, its syntax written
// for the browsers the README names. assemble.mjs inlines the bundles; lint.sh checks them.
//   node bundle.mjs PAGE_DIR OUT_DIR   writes OUT_DIR/main.js and OUT_DIR/worker.js
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { build } from "esbuild";

// The browsers the README names: Chrome and Edge 97, Firefox 100, Safari 16 (the first
// that compile WebAssembly under a policy without 'unsafe-eval', by 'wasm-unsafe-eval';
// Firefox before 102 holds WebAssembly to no policy; the same list as the browserslist of
// web/package.json). esbuild writes the modules' syntax for them, or fails the build where
// it cannot; what it cannot write (built-ins, a regular expression's syntax) ESLint's
// compatibility rules check.
const browsers = ["chrome97", "edge97", "firefox100", "safari16"];

// One module (of PAGE_DIR/src) and all it imports as one classic script (an IIFE: no
// module loading, which file:// would refuse). The comments that name each module give its
// path from the page's folder, so the bundle is the same bytes wherever the sources are
// checked out.
export async function bundle(pageDir, entry) {
  const result = await build({ absWorkingDir: resolve(pageDir), entryPoints: [join("src", entry)],
    bundle: true, format: "iife",
    target: browsers, charset: "utf8", banner: { js: "\"use strict\";" }, write: false, logLevel: "warning" });
  return result.outputFiles[0].text;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const [pageDir, outDir] = process.argv.slice(2);
  if (!outDir) {
    console.error("usage: node bundle.mjs PAGE_DIR OUT_DIR");
    process.exit(2);
  }
  mkdirSync(outDir, { recursive: true });
  for (const entry of ["main", "worker"]) writeFileSync(join(outDir, `${entry}.js`), await bundle(pageDir, `${entry}.mjs`));
}

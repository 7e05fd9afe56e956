// The page's modules (web/tools/lint.sh): no function longer than 80 lines, an entry module
// that only wires the others, and nothing the browsers the README names lack (Chrome and
// Edge 97, Firefox 100, Safari 16: the browserslist of package.json), checked in the
// sources and the scripts the page ships as they are, and the language alone in the
// bundles esbuild makes of the modules (lint.sh writes them to .bundles/; the web APIs they
// call are the sources', where a guarded one is marked).
import compat from "eslint-plugin-compat";
import esX from "eslint-plugin-es-x";


// The language up to ES2021 and what of ES2022 those browsers all have (class fields and
// private methods, "#x in", top-level await, a regular expression's d flag, an error's
// cause); not Array's and String's at() nor Object.hasOwn (Safari 15.4), a class's static
// block nor a regular expression's lookbehind (Safari 16.4), which esbuild cannot rewrite.
const restricted = esX.configs["flat/restrict-to-es2021"].rules;
const languageOfTheBrowsers = {
  ...restricted,
  // Without types any map(), find() or forEach() might be an Iterator's (ES2025): those
  // rules would flag every Array's, so the page's code keeps to arrays (no iterator's own
  // methods) unchecked.
  ...Object.fromEntries(Object.keys(restricted).filter((rule) => rule.startsWith("es-x/no-iterator-prototype-"))
    .map((rule) => [rule, "off"])),
  "es-x/no-regexp-lookbehind-assertions": "error",
  // Used only where its absence is tested first (worker-answers.mjs, release): the bundles
  // keep no comment to mark it there.
  "es-x/no-arraybuffer-prototype-transfer": "off",
  ...Object.fromEntries(["no-class-instance-fields", "no-class-private-fields", "no-class-private-methods",
    "no-class-static-fields", "no-private-in", "no-top-level-await", "no-regexp-d-flag", "no-error-cause"]
    .map((rule) => [`es-x/${rule}`, "off"])),
};

export default [
  {
    files: ["page/src/**/*.mjs"],
    languageOptions: { ecmaVersion: "latest", sourceType: "module" },
    rules: { "max-lines-per-function": ["error", { max: 80 }] },
  },
  {
    files: ["page/src/main.mjs"],
    rules: { "max-lines": ["error", { max: 99 }] },
  },
  {
    files: ["page/*.js", ".bundles/*.js"],
    languageOptions: { ecmaVersion: "latest", sourceType: "script" },
  },
  {
    files: ["page/src/**/*.mjs", "page/*.js", ".bundles/*.js"],
    plugins: { "es-x": esX },
    // Reported on any object: without types a call of at() may be an Array's.
    settings: { "es-x": { aggressive: true } },
    rules: languageOfTheBrowsers,
  },
  {
    files: ["page/src/**/*.mjs", "page/*.js"],
    plugins: { compat },
    rules: { "compat/compat": "error" },
  },
];

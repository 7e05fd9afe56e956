// The shape of the page's modules (web/tools/lint.sh): no function longer than 80 lines,
// and an entry module that only wires the others.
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
];

// The engine the tests drive, chosen by VEXMOOR_ENGINE (chromium, firefox or webkit;
// chromium when unset): its browser, what its driver cannot do, and the tests that are
// known to fail in it (known-failures.mjs).
import { test as nodeTest } from "node:test";

import { knownFailures } from "./known-failures.mjs";

export const engineName = process.env.VEXMOOR_ENGINE || "chromium";
const engines = { chromium: "./chromium.mjs", firefox: "./firefox.mjs", webkit: "./webkit.mjs" };
if (!(engineName in engines)) {
  throw new Error(`VEXMOOR_ENGINE is ${engineName}: one of ${Object.keys(engines).join(", ")}`);
}
const engine = await import(engines[engineName]);
export const engineLabel = engine.label;

// A browser of the engine: newPage({ locale, colorScheme }) gives { page, context,
// requests, problems }, where page has the part of Playwright's Page the tests use.
export const launchEngine = () => engine.launch();

// False when the driver can do `what`, else the reason it cannot, for a test's skip.
export function lacks(what) {
  return engine.lacks[what] ? `${engine.label}: ${engine.lacks[what]}` : false;
}

// node:test's test, except for a test listed as known to fail in this engine: it must fail
// as listed (shown as TODO with its message), and fails the run if it fails otherwise or
// passes (then it comes off the list).
export function test(name, options, fn) {
  if (typeof options === "function") [options, fn] = [{}, options];
  const known = knownFailures.find((k) => k.test === name && k.engines.includes(engineName));
  if (!known) return nodeTest(name, options, fn);
  return nodeTest(name, options, async (t) => {
    try {
      await fn(t);
    } catch (error) {
      const message = String(error?.message ?? error);
      if (!known.message.test(message)) throw error;
      const shown = message.replace(/\s+/g, " ").slice(0, 300);
      t.todo(`known failure in ${engineName} (issue 28: ${known.bullet}): ${shown}`);
      return;
    }
    throw new Error(`listed in web/tests/engines/known-failures.mjs as failing in ${engineName} ` +
      `(${known.bullet}), but it passes: take it off the list`);
  });
}

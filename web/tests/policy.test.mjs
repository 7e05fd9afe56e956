// The page's Content-Security-Policy: the page's own scripts run, from disk and hosted, and
// read every real save with no violation of the policy; a script put into the page (an
// inline handler, an inline script, eval and its kin) is refused, in the page and in a
// worker made as the page makes its own.
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { basename, join } from "node:path";
import { after, before, describe, test } from "node:test";

import {
  launchBrowser, loadSave, openPage, pageUrl, realSavesDir, reportJson, serveFolder, settled, shownFields,
  webDir,
} from "./support.mjs";

const realSaves = readdirSync(realSavesDir).filter((n) => /\.sav$/i.test(n)).map((n) => join(realSavesDir, n));

// Records every violation of the policy from now on, as {directive, blocked}.
function watchViolations() {
  window.policyViolations = [];
  document.addEventListener("securitypolicyviolation", (event) => {
    window.policyViolations.push({ directive: event.effectiveDirective, blocked: event.blockedURI });
  });
}

// Each way into the page for a script, by name: what it does, in a task of the page's own
// (so that no evaluation of the test's driver is on the stack, which a browser may exempt
// from the policy), each setting window.injected if it runs.
async function inject(name) {
  const ways = {
    handler: () => {
      const holder = document.createElement("div");
      holder.innerHTML = "<button type=\"button\" onclick=\"window.injected = true\">x</button>";
      document.body.append(holder);
      holder.firstChild.click();
    },
    inlineScript: () => {
      const script = document.createElement("script");
      script.textContent = "window.injected = true";
      document.body.append(script);
    },
    dataScript: () => {
      const script = document.createElement("script");
      script.src = "data:text/javascript,window.injected=true";
      document.body.append(script);
    },
    javascriptLink: () => {
      const link = document.createElement("a");
      link.href = "javascript:window.injected=true";
      document.body.append(link);
      link.click();
    },
    eval: () => { window.eval("window.injected = true"); },
    newFunction: () => { new Function("window.injected = true")(); },
    stringTimer: () => { setTimeout("window.injected = true", 0); },
  };
  window.injected = false;
  window.policyViolations.length = 0;
  const thrown = await new Promise((resolve) => setTimeout(() => {
    try {
      ways[name]();
      resolve(null);
    } catch (error) {
      resolve(error.name);
    }
  }, 0));
  // The violation is reported in a task of its own; a script that was let through would
  // have run by then.
  for (let waited = 0; window.policyViolations.length === 0 && waited < 5000; waited += 20) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  await new Promise((resolve) => setTimeout(resolve, 100));
  return { ran: window.injected, thrown, violations: window.policyViolations.splice(0) };
}

// The way in, the directive that refuses it and what it names as blocked, and the error
// that the attempt throws, if any.
const injections = [
  ["handler", "script-src-attr", "inline", null],
  ["inlineScript", "script-src-elem", "inline", null],
  ["dataScript", "script-src-elem", "data", null],
  ["javascriptLink", "script-src-elem", "inline", null],
  ["eval", "script-src", "eval", "EvalError"],
  ["newFunction", "script-src", "eval", "EvalError"],
  ["stringTimer", "script-src", "eval", null],
];

let browser;
let host;
before(async () => {
  browser = await launchBrowser();
  host = await serveFolder(webDir);
});
after(async () => {
  await browser.close();
  await host.stop();
});

for (const [where, url] of [["from disk", () => pageUrl], ["hosted", () => `${host.url}index.html`]]) {
  describe(`the policy, ${where}`, () => {
    test("the page's own scripts read every real save, alone and as a batch, with no violation", async () => {
      const { page, problems } = await openPage(browser, { url: url() });
      await page.evaluate(watchViolations);
      for (const file of realSaves) {
        await loadSave(page, file);
        const [report] = reportJson([basename(file)], realSavesDir);
        const shown = await shownFields(page);
        assert.deepEqual([shown.turn, shown.reloads], [String(report.turn), String(report.reloads)], file);
      }
      await page.setInputFiles("#batch", realSaves);
      await settled(page);
      assert.deepEqual(await page.evaluate(() => Array.from(document.querySelectorAll("#table tbody tr"),
        (row) => row.cells[0].textContent).sort()), realSaves.map((file) => basename(file)).sort());
      assert.equal(await page.evaluate(() => document.querySelectorAll("#table tbody td.failed").length), 0);
      assert.deepEqual(await page.evaluate(() => window.policyViolations), []);
      assert.deepEqual(problems, []);
    });

    test("a script put into the page is refused, and the page goes on working", async () => {
      const { page } = await openPage(browser, { url: url() });
      await page.evaluate(watchViolations);
      for (const [name, directive, blocked, thrown] of injections) {
        const outcome = await page.evaluate(inject, name);
        assert.equal(outcome.ran, false, `${name} ran`);
        assert.equal(outcome.thrown, thrown, name);
        assert.ok(outcome.violations.some((v) => v.directive === directive && v.blocked === blocked),
          `${name}: ${JSON.stringify(outcome.violations)}`);
      }
      await loadSave(page, realSaves[0]);
      assert.notEqual((await shownFields(page)).turn, "");
    });

    test("a worker made as the page makes its own holds to the policy", async () => {
      const { page } = await openPage(browser, { url: url() });
      const answer = await page.evaluate(() => new Promise((resolve) => {
        const source = "try { eval('1'); postMessage('ran'); } catch (error) { postMessage(error.name); }";
        const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
        worker.onmessage = (event) => resolve(event.data);
        worker.onerror = (event) => resolve(`failed: ${event.message}`);
      }));
      assert.equal(answer, "EvalError");
    });
  });
}

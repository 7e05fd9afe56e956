// Debian's Chromium under Playwright (playwright-core, pinned in package-lock.json): the
// tests' pages are Playwright's own. Headless, quiet and offline; Playwright gives every
// launch a fresh temporary profile and every page a context of its own.
import { createRequire } from "node:module";

const require = createRequire(import.meta.url);
const { chromium } = require("playwright-core");

export const label = "Chromium (Playwright)";

export const lacks = {};

export const executablePath = process.env.CHROMIUM || "/usr/bin/chromium";
export const quietArgs = ["--disable-gpu", "--disable-quic", "--no-first-run",
  "--disable-background-networking", "--disable-component-update", "--disable-sync"];

// Chromium will not start as root without its sandbox turned off.
export const rootArgs = process.getuid?.() === 0 ? ["--no-sandbox"] : [];

export async function launch() {
  // The browser's own language is that of a system set to no language; each page is told
  // its own, except for a page of the locale "C", which gets the browser's.
  const env = { ...process.env, LANG: "C.UTF-8" };
  delete env.LC_ALL;
  delete env.LANGUAGE;
  const browser = await chromium.launch({
    executablePath, env, args: ["--headless", ...rootArgs, ...quietArgs],
  });
  return {
    async newPage({ locale = "en-US", colorScheme = "light", timezone = process.env.TZ } = {}) {
      const context = await browser.newContext({
        locale: locale === "C" ? undefined : locale,
        colorScheme,
        timezoneId: timezone || undefined,
        acceptDownloads: true,
      });
      const page = await context.newPage();
      const requests = [];
      const problems = [];
      page.on("request", (request) => requests.push(request.url()));
      page.on("pageerror", (error) => problems.push(error.message));
      page.on("console", (message) => {
        if (message.type() === "error") problems.push(message.text());
      });
      return { page, context, requests, problems };
    },
    close: () => browser.close(),
  };
}

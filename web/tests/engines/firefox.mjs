// Firefox ESR over WebDriver BiDi, driven by puppeteer-core (pinned in package-lock.json);
// Puppeteer speaks BiDi to a stock Firefox, with no geckodriver. The language and the colour
// scheme are preferences of the whole browser, so there is one browser for each pair the
// tests ask for, and each page opens in a context of its own (a BiDi user context: its own
// storage, like a fresh profile).
import { createRequire } from "node:module";

import { Page } from "./facade.mjs";

const require = createRequire(import.meta.url);
const puppeteer = require("puppeteer-core");

export const label = "Firefox (WebDriver BiDi)";

// What Puppeteer cannot do in Firefox over BiDi, as each test that needs it says when skipped.
export const lacks = {
  folder: "Firefox over WebDriver BiDi cannot choose a folder for <input webkitdirectory> " +
    "(input.setFiles refuses a directory: NS_ERROR_FILE_IS_DIRECTORY)",
  printMedia: "WebDriver BiDi has no emulation of print media (Puppeteer's emulateMediaType needs CDP)",
  devtools: "installability, offline mode and the launch queue are checked through " +
    "Chromium's DevTools protocol",
};

class Tab {
  constructor(page) {
    this.page = page;
    this.problems = [];
    this.requests = [];
    page.on("pageerror", (error) => this.problems.push(error.message));
    page.on("console", (message) => {
      if (message.type() === "error") this.problems.push(message.text());
    });
    page.on("request", (request) => this.requests.push(request.url()));
  }

  async goto(url) { await this.page.goto(url, { waitUntil: "load", timeout: 60000 }); }

  async reload() { await this.page.reload({ waitUntil: "load", timeout: 60000 }); }

  run(source, args) { return this.page.evaluate(`(${source})(...${JSON.stringify(args)})`); }

  script(source) { return this.page.evaluate(source); }

  async element(source, args) {
    const handle = await this.page.evaluateHandle(`(${source})(...${JSON.stringify(args)})`);
    const element = handle.asElement();
    if (!element) await handle.dispose();
    return element;
  }

  click(handle) { return handle.click(); }

  setFiles(handle, paths) { return handle.uploadFile(...paths); }

  keys(text) { return this.page.keyboard.type(text); }

  press(key) { return this.page.keyboard.press(key); }

  setViewport(width, height) { return this.page.setViewport({ width, height }); }

  async screenshot() { return Buffer.from(await this.page.screenshot()); }

  async pdf(options) { return Buffer.from(await this.page.pdf(options)); }

  addInitScript(source) { return this.page.evaluateOnNewDocument(source); }

  close() { return this.page.close(); }
}

class Context {
  constructor(userContext) { this.userContext = userContext; }

  // A window of its own: a tab behind another gets no frames and slow timers.
  async newPage() {
    const page = await this.userContext.newPage({ type: "window" });
    await page.setViewport({ width: 1280, height: 720 });
    return new Page(new Tab(page), this);
  }

  close() { return this.userContext.close(); }
}

export async function launch() {
  const browsers = new Map();
  const browserFor = (locale, colorScheme) => {
    const key = `${locale} ${colorScheme}`;
    if (!browsers.has(key)) {
      // The locale "C" is a system set to no language, with the browser told none.
      const env = { ...process.env, LANG: "C.UTF-8" };
      delete env.LC_ALL;
      delete env.LANGUAGE;
      browsers.set(key, puppeteer.launch({
        browser: "firefox",
        executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
        headless: true,
        defaultViewport: null,
        env,
        extraPrefsFirefox: {
          ...(locale === "C" ? {} : { "intl.accept_languages": locale, "intl.locale.requested": locale }),
          // 0 dark, 1 light: what prefers-color-scheme reports to pages.
          "layout.css.prefers-color-scheme.content-override": colorScheme === "dark" ? 0 : 1,
        },
      }));
    }
    return browsers.get(key);
  };
  return {
    async newPage({ locale = "en-US", colorScheme = "light", timezone } = {}) {
      const context = new Context(await (await browserFor(locale, colorScheme)).createBrowserContext());
      const page = await context.newPage();
      // The browser has the time zone of TZ; another is the page's own.
      if (timezone && timezone !== process.env.TZ) await page.tab.page.emulateTimezone(timezone);
      return { page, context, requests: page.tab.requests, problems: page.tab.problems };
    },
    async close() {
      for (const browser of browsers.values()) await (await browser).close();
    },
  };
}

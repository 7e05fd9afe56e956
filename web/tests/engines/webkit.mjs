// WebKit, Safari's engine: WebKitGTK's MiniBrowser driven by WebKitWebDriver over classic
// WebDriver (webdriver.mjs). It needs a display (web/tests/run.sh starts the tests under
// xvfb-run). Each context is a driver and a browser of its own: the browser's language is
// the process's locale (LANG), so run.sh compiles the locales the tests use into a folder
// of its own (VEXMOOR_LOCALES, given to the browser as LOCPATH), and the browser keeps its
// data in a scratch folder, so that no visit sees another's storage.
import { spawnSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { Page } from "./facade.mjs";
import { elementKey, startSession } from "./webdriver.mjs";

export const label = "WebKit (WebKitGTK MiniBrowser, WebDriver)";

export const lacks = {
  folder: "WebDriver cannot choose a folder for <input webkitdirectory> " +
    "(Element Send Keys with a folder chooses nothing)",
  printMedia: "WebDriver has no emulation of print media",
  devtools: "installability, offline mode and the launch queue are checked through " +
    "Chromium's DevTools protocol",
};

const miniBrowser = process.env.MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";

// The page's errors and its requests (from Resource Timing, which lists those made before
// this runs as well), kept in the page once it has loaded: WebDriver tells of neither.
function watchPage() {
  if (window.vexmoorTestWatch) return;
  const watch = { problems: [], requests: [] };
  window.vexmoorTestWatch = watch;
  addEventListener("error", (event) => watch.problems.push(event.message));
  addEventListener("unhandledrejection",
    (event) => watch.problems.push(String(event.reason?.message ?? event.reason)));
  const error = console.error;
  console.error = (...parts) => {
    watch.problems.push(parts.join(" "));
    error.apply(console, parts);
  };
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) watch.requests.push(entry.name);
  }).observe({ type: "resource", buffered: true });
}

// Keys as Playwright names them, in WebDriver's code points.
const keyCodes = {
  Enter: "\uE007", Tab: "\uE004", Escape: "\uE00C", Backspace: "\uE003", Space: " ",
  ArrowLeft: "\uE012", ArrowUp: "\uE013", ArrowRight: "\uE014", ArrowDown: "\uE015",
  Home: "\uE011", End: "\uE010", PageUp: "\uE00E", PageDown: "\uE00F",
};

class Tab {
  constructor(browser, handle) {
    this.browser = browser;
    this.handle = handle;
    this.problems = [];
    this.requests = [];
    this.initScripts = [];
  }

  async call(method, path, body, options) {
    await this.browser.use(this.handle);
    return this.browser.session.call(method, path, body, options);
  }

  async goto(url) {
    const page = this.initScripts.length ? await this.withInitScripts(url) : url;
    await this.call("POST", "/url", { url: page });
    await this.watch();
  }

  // The page's problems and requests are taken from the first not yet taken, so that an
  // evaluation run twice (webdriver.mjs asks an idempotent one again) takes none twice.
  async watch() {
    this.taken = { problems: 0, requests: 0 };
    await this.run(watchPage, [], { idempotent: true });
  }

  // Classic WebDriver runs no script before the page's own: the page goes to a copy of
  // itself from disk with the scripts put first in its head.
  async withInitScripts(url) {
    const html = url.startsWith("file:") ? readFileSync(fileURLToPath(url), "utf8")
      : await (await fetch(url)).text();
    const scripts = this.initScripts.map((source) => `<script>${source}</script>`).join("");
    const copy = join(mkdtempSync(join(tmpdir(), "vexmoor-init-")), "index.html");
    writeFileSync(copy, html.replace(/<head>/i, (head) => head + scripts));
    return pathToFileURL(copy).href;
  }

  async reload() {
    await this.call("POST", "/refresh", {});
    await this.watch();
  }

  // options: {idempotent} when the function may run twice (it reads, or does what is done
  // already).
  async run(source, args, options) {
    const { problems: takenProblems, requests: takenRequests } = this.taken ?? { problems: 0, requests: 0 };
    const { value, problems, requests } = await this.call("POST", "/execute/sync", {
      script: `const watch = window.vexmoorTestWatch;
        return Promise.resolve((${source}).apply(null, arguments)).then((value) => ({ value,
          problems: watch ? watch.problems.slice(${takenProblems}) : [],
          requests: watch ? watch.requests.slice(${takenRequests}) : [] }));`,
      args,
    }, options);
    if (this.taken) {
      this.taken.problems += problems.length;
      this.taken.requests += requests.length;
    }
    this.problems.push(...problems);
    this.requests.push(...requests);
    return value;
  }

  script(source) { return this.call("POST", "/execute/sync", { script: source, args: [] }); }

  async element(source, args, options) { return (await this.run(source, args, options)) ?? null; }

  click(handle) { return this.call("POST", `/element/${handle[elementKey]}/click`, {}); }

  setFiles(handle, paths) {
    return this.call("POST", `/element/${handle[elementKey]}/value`, { text: paths.join("\n") });
  }

  async sendKeys(codes) {
    await this.call("POST", "/actions", { actions: [{ type: "key", id: "keyboard",
      actions: codes.flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]) }] });
    await this.call("DELETE", "/actions");
  }

  keys(text) { return this.sendKeys(Array.from(text)); }

  press(key) {
    if (!(key in keyCodes) && Array.from(key).length !== 1) throw new Error(`no key ${key} here`);
    return this.sendKeys([keyCodes[key] ?? key]);
  }

  // The window is the viewport and the browser's toolbar, so the viewport is set through
  // the window, and the page takes the new size a moment after the window. The toolbar's
  // size is measured again when the page stays at another size than the one asked for.
  async setViewport(width, height) {
    const inner = () => this.run(() => [innerWidth, innerHeight], []);
    const measureToolbar = async () => {
      const [rect, [w, h]] = [await this.call("GET", "/window/rect"), await inner()];
      this.browser.toolbar = { width: rect.width - w, height: rect.height - h };
    };
    if (!this.browser.toolbar) await measureToolbar();
    let last = null;
    let since = Date.now();
    for (let tries = 0; tries < 3; ++tries) {
      const { toolbar } = this.browser;
      await this.call("POST", "/window/rect",
        { width: width + toolbar.width, height: height + toolbar.height });
      for (;;) {
        const now = await inner();
        if (now[0] === width && now[1] === height) return;
        if (!last || now[0] !== last[0] || now[1] !== last[1]) [last, since] = [now, Date.now()];
        else if (Date.now() - since > 500) break;
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      await measureToolbar();
    }
    throw new Error(`the viewport stays ${last.join(" x ")} px, not ${width} x ${height} px`);
  }

  async screenshot() { return Buffer.from(await this.call("GET", "/screenshot"), "base64"); }

  async pdf() { throw new Error("WebKitWebDriver has no Print Page command"); }

  async addInitScript(source) { this.initScripts.push(source); }

  async close() {
    await this.call("DELETE", "/window");
    this.browser.current = null;
  }
}

// One WebKitWebDriver session: its windows are the context's pages.
class Context {
  constructor(browser) { this.browser = browser; }

  async newPage() {
    let handle = this.browser.firstWindow;
    if (handle) this.browser.firstWindow = null;
    else ({ handle } = await this.browser.session.call("POST", "/window/new", { type: "window" }));
    const tab = new Tab(this.browser, handle);
    await tab.setViewport(1280, 720);
    return new Page(tab, this);
  }

  async close() {
    await this.browser.session.close();
    // The browser's helper processes may still write to their caches a moment after it
    // ends; a folder left behind in the temporary folder is no fault of the page.
    try {
      rmSync(this.browser.home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (error) {
      console.warn(`kept ${this.browser.home}: ${error.message}`);
    }
  }
}

// MiniBrowser's toolbar keeps its window 447 px wide at least; shrunk to nothing by the
// browser's GTK style, it lets the page be as narrow as a phone's (the page's own controls
// are WebKit's, which this style does not reach).
const toolbarStyle = `toolbar, toolbar *, entry, button, image {
  min-width: 0; min-height: 0; padding: 0; margin: 0; border-width: 0; font-size: 1px;
  -gtk-icon-transform: scale(0);
}
`;

// The process locales the tests ask for by their BCP 47 names; "C" is the locale of a
// system set to none.
const processLocales = { "en-US": "en_US.UTF-8", "ru-RU": "ru_RU.UTF-8", C: "C.UTF-8" };

function compiledLocales() {
  if (process.env.VEXMOOR_LOCALES) return process.env.VEXMOOR_LOCALES;
  const dir = mkdtempSync(join(tmpdir(), "vexmoor-locales-"));
  for (const name of ["en_US", "ru_RU"]) {
    const run = spawnSync("localedef", ["-i", name, "-f", "UTF-8", join(dir, `${name}.UTF-8`)],
      { encoding: "utf8" });
    if (!existsSync(join(dir, `${name}.UTF-8`))) throw new Error(`localedef ${name}: ${run.stderr}`);
  }
  return dir;
}

export async function launch() {
  const contexts = [];
  let locales;
  return {
    async newPage({ locale = "en-US", colorScheme = "light", timezone = process.env.TZ } = {}) {
      if (!(locale in processLocales)) throw new Error(`no process locale for ${locale}`);
      locales ??= compiledLocales();
      const home = mkdtempSync(join(tmpdir(), "vexmoor-webkit-"));
      mkdirSync(join(home, "config/gtk-3.0"), { recursive: true });
      writeFileSync(join(home, "config/gtk-3.0/gtk.css"), toolbarStyle);
      const env = { ...process.env, LANG: processLocales[locale], LOCPATH: locales,
        XDG_DATA_HOME: join(home, "data"), XDG_CACHE_HOME: join(home, "cache"),
        XDG_CONFIG_HOME: join(home, "config"), ...(timezone ? { TZ: timezone } : {}),
        // No shader cache, which the GPU process still writes as the session ends.
        MESA_SHADER_CACHE_DISABLE: "true" };
      delete env.LC_ALL;
      delete env.LANGUAGE;
      const session = await startSession(process.env.WEBKIT_WEBDRIVER || "WebKitWebDriver", {
        env,
        capabilities: {
          "webkitgtk:browserOptions": { binary: miniBrowser,
            args: ["--automation", ...(colorScheme === "dark" ? ["--dark-mode"] : [])] },
          timeouts: { script: 180000, pageLoad: 60000, implicit: 0 },
        },
      });
      const browser = {
        session,
        home,
        current: null,
        firstWindow: await session.call("GET", "/window"),
        async use(handle) {
          if (this.current === handle) return;
          await session.call("POST", "/window", { handle });
          this.current = handle;
        },
      };
      browser.current = browser.firstWindow;
      const context = new Context(browser);
      contexts.push(context);
      const page = await context.newPage();
      return { page, context, requests: page.tab.requests, problems: page.tab.problems };
    },
    async close() {
      for (const context of contexts) await context.close();
    },
  };
}

// The part of Playwright's Page that the tests use, over an engine's tab (firefox.mjs,
// webkit.mjs), so that one test drives every engine. Chromium runs under Playwright itself.
//
// A tab gives the few things only the driver can do: goto(url), reload(), run(source, args,
// {idempotent}) (calls the function whose source it is with args in the page, awaits its
// promise and returns its result as JSON; idempotent: it may run twice, as it only reads),
// element(source, args, {idempotent}) (the same, for a function that returns an element: a
// handle for the driver's own input), click(handle), setFiles(handle, paths),
// keys(text) and press(key) to the focused element, setViewport(width, height),
// screenshot() and pdf(), addInitScript(source), close(); and its problems and requests.
// Everything else is done in the page: finding elements, waiting for them (as Playwright
// waits before it acts, up to 30 s), reading them, filling fields and choosing options (as
// Playwright does, with the events an edit fires), and catching downloads.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Readable } from "node:stream";

const defaultTimeout = 30000;

// What every call in the page may use: elements by a chain of steps (a CSS selector, a
// text the element holds, one of them by position), visibility as Playwright means it, and
// waiting for a condition, checked at each frame.
function kit() {
  const resolveAll = (chain) => {
    let found = [document];
    for (const step of chain) {
      const next = new Set();
      for (const root of found) for (const e of root.querySelectorAll(step.css)) next.add(e);
      found = [...next];
      if (step.hasText !== undefined) found = found.filter((e) => e.textContent.includes(step.hasText));
      if (step.nth !== undefined) found = found.at(step.nth) ? [found.at(step.nth)] : [];
    }
    return found;
  };
  const visible = (e) => {
    if (!e || !e.isConnected || getComputedStyle(e).visibility === "hidden") return false;
    const box = e.getBoundingClientRect();
    return box.width > 0 && box.height > 0;
  };
  const frame = () => new Promise((resolve) => {
    const timer = setTimeout(resolve, 50);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve();
    });
  });
  const waitUntil = async (check, timeout, what) => {
    const end = performance.now() + timeout;
    for (;;) {
      const value = await check();
      if (value) return value;
      if (performance.now() > end) throw new Error(`Timeout ${timeout} ms exceeded waiting for ${what}`);
      await frame();
    }
  };
  // An element in the state an action needs: there, visible, enabled.
  const waitFor = (chain, state, timeout) => waitUntil(() => {
    const [e] = resolveAll(chain);
    if (!e) return null;
    if (state === "attached") return e;
    if (!visible(e)) return null;
    return state === "enabled" && e.disabled ? null : e;
  }, timeout, `${chain.map((s) => s.css).join(" >> ")} to be ${state}`);
  return { resolveAll, visible, waitUntil, waitFor };
}

// The source of a function of the page that gets the kit before its own arguments.
const withKit = (fn) => `(...args) => (${fn})((${kit})(), ...args)`;

// Keeps each download the page starts (a link with `download` that it clicks) instead of
// letting the browser save it: its name and bytes, read at once, before the page revokes
// its Blob URL.
function catchDownloads() {
  if (window.vexmoorTestDownloads) return;
  window.vexmoorTestDownloads = [];
  document.addEventListener("click", (event) => {
    const link = event.target instanceof Element && event.target.closest("a[download]");
    if (!link) return;
    event.preventDefault();
    window.vexmoorTestDownloads.push(fetch(link.href).then((r) => r.arrayBuffer()).then((buffer) => {
      const bytes = new Uint8Array(buffer);
      let text = "";
      for (let i = 0; i < bytes.length; i += 0x8000) {
        text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      }
      return { name: link.download, base64: btoa(text) };
    }));
  }, true);
}

class Download {
  constructor({ name, base64 }) {
    this.name = name;
    this.bytes = Buffer.from(base64, "base64");
  }

  suggestedFilename() { return this.name; }

  async createReadStream() { return Readable.from([this.bytes]); }
}

export class Locator {
  constructor(page, chain) {
    this.page = page;
    this.chain = chain;
  }

  locator(css, { hasText } = {}) { return new Locator(this.page, [...this.chain, { css, hasText }]); }

  last() { return this.nth(-1); }

  first() { return this.nth(0); }

  nth(index) {
    const chain = [...this.chain];
    chain[chain.length - 1] = { ...chain.at(-1), nth: index };
    return new Locator(this.page, chain);
  }

  // Runs fn(kit, element, ...args) on the element once it is in the state given.
  async #on(state, fn, ...args) {
    return this.#run(state, fn, {}, ...args);
  }

  // The same for a function that only reads, which a driver may run twice (webdriver.mjs).
  async #read(state, fn, ...args) {
    return this.#run(state, fn, { idempotent: true }, ...args);
  }

  async #run(state, fn, options, ...args) {
    return this.page.tab.run(withKit(`async (kit, chain, state, timeout, ...args) =>
      (${fn})(kit, await kit.waitFor(chain, state, timeout), ...args)`),
    [this.chain, state, defaultTimeout, ...args], options);
  }

  async #handle(state) {
    return this.page.tab.element(withKit((kit, chain, state, timeout) => kit.waitFor(chain, state, timeout)),
      [this.chain, state, defaultTimeout], { idempotent: true });
  }

  async click() { await this.page.tab.click(await this.#handle("enabled")); }

  async focus() { await this.#on("attached", (kit, e) => e.focus()); }

  async count() {
    return this.page.tab.run(withKit((kit, chain) => kit.resolveAll(chain).length), [this.chain],
      { idempotent: true });
  }

  async textContent() { return this.#read("attached", (kit, e) => e.textContent); }

  async getAttribute(name) { return this.#read("attached", (kit, e, n) => e.getAttribute(n), name); }

  async inputValue() { return this.#read("attached", (kit, e) => e.value); }

  async isVisible() {
    return this.page.tab.run(withKit((kit, chain) => kit.visible(kit.resolveAll(chain)[0])), [this.chain],
      { idempotent: true });
  }

  async isHidden() { return !(await this.isVisible()); }

  async isDisabled() { return this.#read("attached", (kit, e) => Boolean(e.disabled)); }

  async isEnabled() { return !(await this.isDisabled()); }

  async evaluate(fn, arg) {
    return this.#on("attached", `(kit, e, arg) => (${fn})(e, arg)`, arg);
  }

  // As Playwright fills a field: focused, its text replaced, one input event.
  async fill(value) {
    await this.#on("enabled", (kit, e, text) => {
      e.focus();
      e.select?.();
      const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(e), "value").set;
      setter.call(e, text);
      e.dispatchEvent(new InputEvent("input",
        { bubbles: true, composed: true, inputType: "insertText", data: text }));
    }, value);
  }

  // Keys typed one by one into the focused element.
  async type(text) {
    await this.#on("enabled", (kit, e) => e.focus());
    await this.page.tab.keys(text);
  }

  async setChecked(checked) {
    const now = () => this.#read("attached", (kit, e) => e.checked);
    if ((await now()) !== checked) await this.click();
    if ((await now()) !== checked) {
      throw new Error(`${this.chain.at(-1).css} did not become ${checked ? "checked" : "unchecked"}`);
    }
  }

  check() { return this.setChecked(true); }

  uncheck() { return this.setChecked(false); }

  // An option by its value or { label }, with the events a choice fires.
  async selectOption(option) {
    await this.#on("enabled", (kit, select, wanted) => {
      const match = Array.from(select.options).find((o) => (typeof wanted === "string"
        ? o.value === wanted : o.label === wanted.label || o.textContent === wanted.label));
      if (!match) throw new Error(`no option ${JSON.stringify(wanted)}`);
      select.value = match.value;
      select.dispatchEvent(new Event("input", { bubbles: true }));
      select.dispatchEvent(new Event("change", { bubbles: true }));
    }, option);
  }

  // Paths of files, or { name, buffer } objects, which are written to a folder first.
  async setInputFiles(files) {
    const list = Array.isArray(files) ? files : [files];
    let dir;
    const paths = list.map((file) => {
      if (typeof file === "string") return file;
      dir ??= mkdtempSync(join(tmpdir(), "vexmoor-upload-"));
      writeFileSync(join(dir, file.name), file.buffer);
      return join(dir, file.name);
    });
    const handle = await this.#handle("attached");
    // A driver adds the files to an input that keeps some; the page takes its files from
    // the change alone.
    await this.#on("attached", (kit, e) => { e.value = ""; });
    await this.page.tab.setFiles(handle, paths);
  }
}

export class Page {
  constructor(tab, context) {
    this.tab = tab;
    this.context = context;
    this.keyboard = { press: (key) => tab.press(key), type: (text) => tab.keys(text) };
  }

  locator(css, options) { return new Locator(this, [{ css, hasText: options?.hasText }]); }

  async goto(url) {
    await this.tab.goto(url);
    await this.tab.run(catchDownloads.toString(), [], { idempotent: true });
  }

  async reload() {
    await this.tab.reload();
    await this.tab.run(catchDownloads.toString(), [], { idempotent: true });
  }

  async waitForLoadState() {}

  async addInitScript(fn) { await this.tab.addInitScript(`(${fn})()`); }

  async title() { return this.tab.run(() => document.title, [], { idempotent: true }); }

  async evaluate(fn, arg) {
    if (typeof fn === "string") return this.tab.script(fn);
    return this.tab.run(fn.toString(), [arg]);
  }

  async waitForFunction(fn, arg, { timeout = defaultTimeout } = {}) {
    return this.tab.run(withKit(`(kit, arg, timeout) => kit.waitUntil(() => (${fn})(arg), timeout,
      ${JSON.stringify(`the function ${fn.toString().slice(0, 80)}`)})`), [arg ?? null, timeout],
    { idempotent: true });
  }

  async waitForSelector(css, { timeout = defaultTimeout, state = "visible" } = {}) {
    await this.tab.run(withKit((kit, chain, timeout, state) =>
      kit.waitFor(chain, state === "visible" ? "visible" : "attached", timeout).then(() => true)),
    [[{ css }], timeout, state], { idempotent: true });
  }

  async $eval(css, fn, arg) {
    return this.tab.run(withKit(`(kit, css, arg) => {
      const e = document.querySelector(css);
      if (!e) throw new Error("no element matches " + css);
      return (${fn})(e, arg);
    }`), [css, arg ?? null]);
  }

  async $$eval(css, fn, arg) {
    return this.tab.run(`(css, arg) => (${fn})(Array.from(document.querySelectorAll(css)), arg)`,
      [css, arg ?? null]);
  }

  async $(css) { return (await this.locator(css).count()) ? this.locator(css).first() : null; }

  async $$(css) {
    const count = await this.locator(css).count();
    return Array.from({ length: count }, (_, i) => this.locator(css).nth(i));
  }

  click(css) { return this.locator(css).click(); }

  fill(css, value) { return this.locator(css).fill(value); }

  type(css, text) { return this.locator(css).type(text); }

  check(css) { return this.locator(css).check(); }

  uncheck(css) { return this.locator(css).uncheck(); }

  selectOption(css, option) { return this.locator(css).selectOption(option); }

  setInputFiles(css, files) { return this.locator(css).setInputFiles(files); }

  textContent(css) { return this.locator(css).textContent(); }

  getAttribute(css, name) { return this.locator(css).getAttribute(name); }

  inputValue(css) { return this.locator(css).inputValue(); }

  isVisible(css) { return this.locator(css).isVisible(); }

  isHidden(css) { return this.locator(css).isHidden(); }

  isDisabled(css) { return this.locator(css).isDisabled(); }

  isEnabled(css) { return this.locator(css).isEnabled(); }

  setViewportSize({ width, height }) { return this.tab.setViewport(width, height); }

  async screenshot() { return this.tab.screenshot(); }

  async pdf(options) { return this.tab.pdf(options); }

  async emulateMedia() {
    throw new Error("this engine sets the colour scheme when the page opens (openPage's " +
      "colorScheme) and has no print media");
  }

  // The next download the page starts, caught in the page (see catchDownloads).
  async waitForEvent(name, { timeout = defaultTimeout } = {}) {
    if (name !== "download") throw new Error(`no event ${name} in this engine`);
    const end = Date.now() + timeout;
    for (;;) {
      const caught = await this.tab.run(async () => {
        const next = window.vexmoorTestDownloads?.shift();
        return next ? next : null;
      }, []);
      if (caught) return new Download(caught);
      if (Date.now() > end) throw new Error(`Timeout ${timeout} ms exceeded waiting for a download`);
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
  }

  async close() { await this.tab.close(); }
}

// Competition profiles: the examples built into the page (#example-profiles), or one
// read from a file, as `vexmoor report --profile` reads it; the choice is kept for the
// next visit. A profile is {choice, name, file, text}.
import { $ } from "./dom.mjs";
import { plain } from "./words.mjs";

// A profile is a few hundred bytes; the core refuses a file longer than its
// kLargestProfileBytes (1 MiB), which one more byte shows.
const profileBytesRead = (1 << 20) + 1;

export class Profiles {
  current = null;
  #engine;
  #settings;
  #onChoose;
  #examples;
  #fromFile = null;  // the last profile read from a file

  // onChoose(profile) is told of each choice (null: none).
  constructor({ engine, settings, onChoose }) {
    this.#engine = engine;
    this.#settings = settings;
    this.#onChoose = onChoose;
    this.#examples = JSON.parse($("example-profiles").textContent).map(({ file, text }) => {
      const read = engine.readProfile(file, new TextEncoder().encode(text));
      return read.error ? null : { choice: `example:${file}`, file, name: read.name, text };
    }).filter(Boolean);
    $("profile").addEventListener("change", () => this.#picked($("profile").value));
    $("profileFile").addEventListener("change", () => {
      const file = $("profileFile").files[0];
      $("profileFile").value = "";
      if (file) this.#readFile(file);
    });
  }

  // The profile the last visit kept ({example} or {file, text}), without telling anyone.
  restore(kept) {
    if (kept && kept.example) {
      this.current = this.#examples.find((p) => p.file === kept.example) || null;
    } else if (kept && typeof kept.text === "string") {
      const read = this.#engine.readProfile(kept.file, new TextEncoder().encode(kept.text));
      if (!read.error) {
        this.#fromFile = { choice: "file", name: read.name, file: kept.file, text: kept.text };
        this.current = this.#fromFile;
      }
    }
    this.#renderChoices();
  }

  #renderChoices() {
    const option = (value, text) => {
      const o = document.createElement("option");
      o.value = value;
      o.textContent = text;
      return o;
    };
    $("profile").replaceChildren(option("", plain("None", "Нет")),
      ...this.#examples.map((p) => option(p.choice, p.name)),
      ...(this.#fromFile ? [option("file", `${this.#fromFile.name} (${this.#fromFile.file})`)] : []),
      option("choose", plain("From a file…", "Из файла…")));
    $("profile").value = this.current ? this.current.choice : "";
  }

  #picked(value) {
    if (value === "choose") {
      $("profile").value = this.current ? this.current.choice : "";
      $("profileFile").click();
      return;
    }
    this.#choose(value === "file" ? this.#fromFile : this.#examples.find((p) => p.choice === value) || null);
  }

  // The rows and the save on show are checked against the profile (or none), which the
  // browser keeps for the next visit.
  #choose(profile) {
    this.current = profile;
    $("profileError").textContent = "";
    this.#renderChoices();
    this.#settings.rememberProfile(profile);
    this.#onChoose(profile);
  }

  // A profile from a file; one that cannot be read gives the command's message and
  // changes nothing else.
  async #readFile(file) {
    let bytes;
    try {
      bytes = new Uint8Array(await file.slice(0, profileBytesRead).arrayBuffer());
    } catch (e) {
      $("profileError").textContent = this.#engine.errorText(this.#engine.cannotReadProfileMessage(file.name, e));
      return;
    }
    const read = this.#engine.readProfile(file.name, bytes);
    if (read.error) {
      $("profileError").textContent = this.#engine.errorText(read.error);
      return;
    }
    // What the core took is valid UTF-8, so the text goes back to it unchanged.
    const text = new TextDecoder("utf-8", { ignoreBOM: true }).decode(bytes);
    this.#fromFile = { choice: "file", name: read.name, file: file.name, text };
    this.#choose(this.#fromFile);
  }
}

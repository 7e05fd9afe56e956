// The upper card: one save as the desktop window shows it (a save loaded alone, or a row
// of the table opened), its reload control judged at every keystroke on the page's own
// engine, the light, the details and the profile's verdict, and "Save expanded".
import { $, download } from "./dom.mjs";
import { knownLanguage } from "./links.mjs";
import { both, plain, words } from "./words.mjs";

const resultFields = ["turn", "year", "playTime", "reloads", "sessionTime", "reloadPercent"];

export class SaveCard {
  profile = null;  // the competition's profile the save on show is checked against
  #engine;
  #pool;
  #fields;
  #announcer;
  #separator;
  #save = null;  // {name, facts, image (null until read), file, fileTime, zip (an archive's entry)}
  #loadFailed = false;  // the last load failed and left no save on show
  #placeholderText = Array.from($("fileName").childNodes, (n) => n.cloneNode(true));

  constructor({ engine, pool, fields, announcer, separator }) {
    this.#engine = engine;
    this.#pool = pool;
    this.#fields = fields;
    this.#announcer = announcer;
    this.#separator = separator;
    $("edited").addEventListener("change", () => this.judge(null));
    $("saveExpanded").addEventListener("click", () => this.#saveExpanded());
    // A print holds the details too.
    let detailsWereOpen = false;
    window.addEventListener("beforeprint", () => {
      detailsWereOpen = $("details").open;
      $("details").open = true;
    });
    window.addEventListener("afterprint", () => { $("details").open = detailsWereOpen; });
  }

  // Runs the reload control for the save on show (none yet: no playing time, no reloads).
  // A rejected parameter leaves the allowance and the lamp as they were. The lamp is the
  // engine's: a colour only for a whole save, else why not (no save loaded, a load that
  // failed, not a whole save).
  judge(field) {
    const save = this.#save;
    const facts = save ? save.facts : { playSeconds: 0, reloads: 0, reading: "" };
    const verdict = this.#engine.judge(this.#fields.read(), facts.playSeconds, facts.reloads, $("edited").checked,
      { reading: facts.reading, loadFailed: this.#loadFailed });
    if (verdict.error) {
      this.#fields.showError(this.#engine.errorText(verdict.error), field);
      return;
    }
    this.#fields.clearError();
    $("maxReloads").textContent = verdict.maxReloadsText;
    const { lamp } = verdict;
    const light = $("light");
    if (light.dataset.state !== lamp.state || $("lightMeaning").textContent !== plain(...lamp.words)) {
      light.dataset.light = lamp.light;
      light.dataset.state = lamp.state;
      $("lightMeaning").replaceChildren(both(lamp.words));
    }
    this.#announcer.say(lamp.colour ? `${plain(...lamp.colour)}: ${plain(...lamp.words)}` : plain(...lamp.words));
  }

  // A save loaded alone. One that cannot be read keeps the save on show, with the
  // message beside Load File.
  async load(file) {
    const placeholder = $("fileName").dataset.placeholder === "true";
    $("fileName").textContent = `${file.name} …`;
    let result;
    try {
      result = (await this.#pool.load({ kind: "load", file, name: file.name })).result;
    } catch (error) {
      result = { error: this.#engine.cannotReadMessage(file.name, error) };
    }
    if (result.error) {
      if (this.#save) $("fileName").textContent = this.#save.name;
      else $("fileName").replaceChildren(...this.#placeholderText.map((n) => n.cloneNode(true)));
      $("fileName").dataset.placeholder = String(placeholder && !this.#save);
      this.#failed(result.error);
      return;
    }
    this.#show({ name: file.name, facts: result, image: null, file, fileTime: result.fileTime });
  }

  // A row of the table, as if its save had been loaded alone: the engine gives again
  // what the batch read; a save that could not be loaded gives its message beside Load
  // File.
  showRow(row) {
    if (row.loadError) {
      this.#failed(row.loadError);
      return;
    }
    this.#show({ name: row.file, facts: this.#engine.reading(row.reading, this.#separator), image: null,
      file: row.source, fileTime: row.fileTime, zip: row.zip });
    $("single").scrollIntoView({ block: "start" });
  }

  // A load that failed: its message beside Load File; the save on show stays, and with
  // none the lamp says that it could not be loaded.
  #failed(message) {
    $("loadError").textContent = this.#engine.errorText(message);
    if (this.#save) return;
    this.#loadFailed = true;
    this.judge(null);
  }

  // The expanded image is read only when it is to be saved: a save of 12 MB is shown
  // without copying it to the page.
  #show(save) {
    const result = save.facts;
    $("loadError").textContent = "";
    this.#save = save;
    this.#loadFailed = false;
    $("fileName").textContent = save.name;
    $("fileName").dataset.placeholder = "false";
    $("fileName").classList.remove("placeholder");
    $("fileDate").textContent = this.#dateText(save.fileTime);
    const texts = [result.turnText, result.yearText, result.playText, result.reloadsText,
      result.sessionText, result.percentText];
    resultFields.forEach((id, i) => { $(id).textContent = texts[i]; });
    $("edited").checked = result.edited;
    $("saveExpanded").disabled = false;
    this.#showDetails(result.details);
    this.judge(null);
    this.showProfileVerdict();
    document.body.dataset.shown = String(Number(document.body.dataset.shown || 0) + 1);
  }

  // The referee's facts of the save, in the engine's words (one element "detail-KEY" each).
  #showDetails(details) {
    $("facts").replaceChildren(...details.flatMap(([key, label, value]) => {
      const dt = document.createElement("dt");
      dt.append(both(label));
      const dd = document.createElement("dd");
      dd.id = `detail-${key}`;
      dd.append(both(value));
      return [dt, dd];
    }));
  }

  // The date as the browser's language writes it, of the file time the engine gave (the
  // even second the program keeps, local time with its offset, which Date reads).
  #dateText(fileTime) {
    return new Date(fileTime).toLocaleString(knownLanguage(navigator.language));
  }

  // An archive's entry is read again from the archive, and downloaded under its own name
  // (after its last "/" or "\"): nothing is written under the path the archive gives it.
  async #saveExpanded() {
    const save = this.#save;
    if (!save) return;
    const name = save.zip ? save.name : save.file.name;
    if (!save.image) {
      let answer;
      try {
        answer = await this.#pool.load({ kind: "load", file: save.file, name, zip: save.zip,
          fileTime: save.fileTime, image: true });
      } catch (error) {
        answer = { result: { error: this.#engine.cannotReadMessage(name, error) } };
      }
      if (answer.result.error) {
        $("loadError").textContent = this.#engine.errorText(answer.result.error);
        return;
      }
      save.image = new Uint8Array(answer.image);
    }
    download(new Blob([save.image], { type: "application/octet-stream" }), name.split(/[/\\]/).pop());
  }

  // The profile's verdict on the save on show, beside the lamp: met, or each rule broken,
  // and which of the profile's start files and saves it is.
  showProfileVerdict() {
    const box = $("profileVerdict");
    const verdict = this.profile && this.#save
      ? this.#engine.checkProfile(this.profile.text, this.#save.facts.reading) : null;
    box.hidden = !verdict || Boolean(verdict.error);
    if (box.hidden) {
      box.replaceChildren();
      delete box.dataset.ok;
      return;
    }
    box.dataset.ok = String(verdict.profileOk);
    const name = document.createElement("strong");
    name.textContent = verdict.profileName;
    const said = document.createElement("span");
    said.append(verdict.profileOk ? words("✓ meets the profile", "соответствует профилю")
      : words("✗ fails the profile", "не соответствует профилю"));
    // The start file and the asked-for save it is, in the words of the profile's column.
    const matched = document.createElement("span");
    matched.className = "matched";
    matched.textContent = verdict.profileMatched;
    const reasons = document.createElement("ul");
    for (const reason of verdict.profileReasons) {
      const li = document.createElement("li");
      li.textContent = reason;
      reasons.append(li);
    }
    box.replaceChildren(name, " ", said, ...(verdict.profileMatched ? [": ", matched] : []), ...(verdict.profileReasons.length ? [reasons] : []));
  }
}

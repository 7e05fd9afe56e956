// What the browser keeps for the next visit (localStorage "vexmoor.desk"): the parameters
// the reload control took, the profile chosen and the referee's columns; nothing of the
// saves. And the link that carries the parameters to another browser.
import { words } from "./words.mjs";
import { linkedParameters, parameterLink } from "./links.mjs";

const storageKey = "vexmoor.desk";

export class KeptSettings {
  #storage;

  // storage() gives the Storage (which a browser that keeps nothing refuses by throwing).
  constructor(storage = () => localStorage) {
    this.#storage = storage;
  }

  // {parameters, profile, columns}, each only when kept.
  remembered() {
    try {
      return JSON.parse(this.#storage().getItem(storageKey)) || {};
    } catch {
      return {};
    }
  }

  remember(change) {
    try {
      this.#storage().setItem(storageKey, JSON.stringify({ ...this.remembered(), ...change }));
    } catch {
      // A browser that keeps nothing for this page: every visit starts afresh.
    }
  }

  // A profile as it is kept: an example by its file name, another by its file's text.
  rememberProfile(profile) {
    this.remember({ profile: !profile ? null
      : profile.choice === "file" ? { file: profile.file, text: profile.text } : { example: profile.file } });
  }

  // What the last visit kept, then what a link says (which then leaves the address);
  // parameters that the reload control refuses show its message (at the first
  // judgement) and are not kept. What was kept.
  restoreParameters(fields, engine) {
    const kept = this.remembered();
    if (kept.parameters) fields.setPortable(kept.parameters);
    const linked = linkedParameters(location.hash);
    if (linked) {
      fields.setPortable(linked);
      try {
        history.replaceState(null, "", location.href.split("#")[0]);
      } catch {
        // The link stays in the address bar; the fields say what it says.
      }
      if (!engine.checkParameters(fields.read()).error) this.remember({ parameters: fields.portable() });
    }
    return kept;
  }
}

// "Copy link": the page's address with the parameters, to the clipboard; where the
// browser lets no page write the clipboard, the link is shown to copy by hand. Rejected
// parameters give no link: rejected() shows why.
export function offerLink({ button, output, fields, engine, rejected }) {
  button.addEventListener("click", async () => {
    if (engine.checkParameters(fields.read()).error) {
      rejected();
      return;
    }
    const link = parameterLink(location.href, fields.portable());
    let copied = true;
    try {
      await navigator.clipboard.writeText(link);
    } catch {
      copied = false;
    }
    output.replaceChildren(copied ? words("Link copied", "Ссылка скопирована") : link);
    output.dataset.link = link;
  });
}

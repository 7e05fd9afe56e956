// The reload control's three parameter fields (days, sessions, minutes) and their error:
// the texts as typed, with the language's decimal separator, and as links keep them.
import { $ } from "./dom.mjs";
import { localText, portableText } from "./links.mjs";

const linkNames = { days: "days", sessions: "sessions", minutes: "minMinutes" };

export class ParameterFields {
  #separator;

  // The fields start with the texts of the default parameters ({days, sessions,
  // minMinutes}, with the separator).
  constructor(separator, defaults) {
    this.#separator = separator;
    this.elements = [$("days"), $("sessions"), $("minMinutes")];
    for (const field of this.elements) field.value = defaults[field.id];
  }

  // The texts for the engine: {days, sessions, minMinutes, separator}.
  read() {
    return { days: $("days").value, sessions: $("sessions").value,
      minMinutes: $("minMinutes").value, separator: this.#separator };
  }

  // The texts as kept and linked: {days, sessions, minutes}.
  portable() {
    return Object.fromEntries(Object.entries(linkNames)
      .map(([key, id]) => [key, portableText($(id).value, this.#separator)]));
  }

  // Sets the fields a kept or linked set names (as portable() gives them).
  setPortable(kept) {
    for (const [key, id] of Object.entries(linkNames)) {
      if (typeof kept[key] === "string") $(id).value = localText(kept[key], this.#separator);
    }
  }

  // Calls back at each edit of a field (and when one is left), with the field.
  onChange(callback) {
    for (const field of this.elements) {
      field.addEventListener("input", (event) => callback(event.target));
      field.addEventListener("blur", (event) => callback(event.target));
    }
  }

  // The reload control's message for rejected texts, the field it names marked; the
  // lamp shows the verdict before them as stale.
  showError(text, field) {
    $("error").textContent = text;
    for (const f of this.elements) f.removeAttribute("aria-invalid");
    if (field) field.setAttribute("aria-invalid", "true");
    $("light").classList.add("stale");
  }

  clearError() {
    $("error").textContent = "";
    for (const f of this.elements) f.removeAttribute("aria-invalid");
    $("light").classList.remove("stale");
  }
}

// What the page's modules share of the document.

export const $ = (id) => document.getElementById(id);

// Offers a blob for download under a name.
export function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The live region (#announce) that tells a screen reader of a new verdict or a batch's
// end: each text once, not again while it stands.
export class Announcer {
  #element;
  #announced = "";

  constructor(element) {
    this.#element = element;
  }

  say(text) {
    if (text === this.#announced) return;
    this.#announced = text;
    this.#element.textContent = text;
  }

  // Nothing said (the page's start is not news).
  reset() {
    this.#announced = "";
    this.#element.textContent = "";
  }
}

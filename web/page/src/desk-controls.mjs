// The controls above the referee's table: the counts line, which filters the table by a
// kind of row, and the chooser of the referee's columns.
import { words } from "./words.mjs";

// One line above the table: how many rows of each kind (Batch.counts()); a count shows
// those rows alone, and again all (pick(kind)). Drawn again only when it changed.
export class CountsLine {
  #element;
  #shown = "";

  constructor(element) {
    this.#element = element;
  }

  show(line, filter, pick) {
    const signature = JSON.stringify([line, filter]);
    if (signature === this.#shown) return;
    this.#shown = signature;
    this.#element.replaceChildren(...line.map(([kind, count, english, russian]) => {
      const button = document.createElement("button");
      button.type = "button";
      button.className = "count";
      button.dataset.kind = kind;
      button.setAttribute("aria-pressed", String(kind === "all" ? !filter : filter === kind));
      button.append(`${count} `, words(english, russian));
      button.addEventListener("click", () => pick(kind));
      return button;
    }));
  }
}

// The chooser of the referee's columns (of the engine's columns): a box for each,
// checked when chosen (a Set of keys); toggled(key, checked) is told of each change.
export function renderColumnChoices(element, columns, chosen, disabled, toggled) {
  element.replaceChildren(...columns.refereeKeys.map((key, i) => {
    const label = document.createElement("label");
    const box = document.createElement("input");
    box.type = "checkbox";
    box.value = key;
    box.checked = chosen.has(key);
    box.disabled = disabled;
    box.addEventListener("change", () => toggled(key, box.checked));
    label.append(box, " ", words(columns.refereeHeaders[i], columns.refereeRussianHeaders[i]));
    return label;
  }));
}

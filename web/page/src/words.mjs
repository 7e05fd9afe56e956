// The page's two languages: every text it writes is "English (Russian)", the Russian in
// an element with lang="ru" so that a screen reader and the browser's spelling know it.

// "English (Russian)" as text; the English alone when the Russian is empty or the same.
export const plain = (english, russian) => (russian && russian !== english ? `${english} (${russian})` : english);

// The same as nodes, the Russian marked as such.
export function words(english, russian) {
  const fragment = document.createDocumentFragment();
  fragment.append(english);
  if (russian && russian !== english) {
    const ru = document.createElement("span");
    ru.lang = "ru";
    ru.textContent = russian;
    fragment.append(" (", ru, ")");
  }
  return fragment;
}

// An [English, Russian] pair, as the engine hands its words over.
export const both = (pair) => words(pair[0], pair[1]);

// The parameters as links and the browser's storage have them: with "." as the decimal
// separator, whatever the language ("index.html#days=30&sessions=1.5&minutes=30").

const linkKeys = ["days", "sessions", "minutes"];

// The language as Intl takes it: the browser's, or English where Intl does not know it
// (WebKit under LANG=C.UTF-8 says "C", which is no language tag and makes Intl throw).
export function knownLanguage(language) {
  try {
    return Intl.NumberFormat.supportedLocalesOf([language])[0] || "en";
  } catch {
    return "en";
  }
}

// The decimal separator of a language, as the window takes the system's.
export function decimalSeparator(language) {
  return new Intl.NumberFormat(knownLanguage(language)).formatToParts(1.5)
    .find((part) => part.type === "decimal")?.value || ".";
}

// A parameter's text with "." for the language's separator, and back.
export const portableText = (text, separator) => (separator === "." ? text : text.split(separator).join("."));
export const localText = (text, separator) => (separator === "." ? text : text.split(".").join(separator));

// The parameters of a link's fragment ("#days=30&sessions=1.5&minutes=30", with or
// without its "#"): those it names, or null when it names none.
export function linkedParameters(hash) {
  const linked = new URLSearchParams(hash.replace(/^#/, ""));
  const kept = {};
  for (const key of linkKeys) {
    if (linked.has(key)) kept[key] = linked.get(key);
  }
  return Object.keys(kept).length ? kept : null;
}

// The link to the page at `href` (its own fragment dropped) with portable parameters
// ({days, sessions, minutes}).
export function parameterLink(href, parameters) {
  return `${href.split("#")[0]}#${new URLSearchParams(parameters)}`;
}

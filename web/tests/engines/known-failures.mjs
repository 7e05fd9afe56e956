// The tests that fail today in an engine because of a fault of the page, each with the
// bullet of issue 28 that describes it and the message it fails with. A listed test that
// fails otherwise, or passes, fails the run (see test() in index.mjs): when the page is
// mended, its entries come off this list.

const locales = ["en-US", "ru-RU"];

// The layout test of each width in each language (layout.test.mjs).
const atWidths = (engines, widths, bullet, message) => widths.flatMap((width) =>
  locales.map((locale) => ({
    engines, test: `no overlaps and no sideways scrolling at ${width} px (${locale})`, bullet, message,
  })));

const captions = "Layout: from about 730 to 850 px the Russian captions run under their fields";
const yearNote = "Layout: the year's note overflows its cell from 1,440 px";

export const knownFailures = [
  // At 320 px "(Перезагрузки)" is wider than its caption's column in Firefox's fonts.
  ...atWidths(["firefox"], [320], captions, /reloadsCaption: \d+ px/),
  // "-4000 (beyond the standard calendar) (за пределами стандартного календаря)" does not
  // wrap inside the Year column once the table is wide enough to give it one line.
  ...atWidths(["chromium", "firefox", "webkit"], [1440, 1920, 2560], yearNote,
    /beyond the standard calendar/),
];


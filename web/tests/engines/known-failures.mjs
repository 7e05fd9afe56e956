// The tests that fail today in an engine because of a fault of the page, each with the
// bullet of issue 28 that describes it and the message it fails with. A listed test that
// fails otherwise, or passes, fails the run (see test() in index.mjs): when the page is
// mended, its entries come off this list.

// Each entry: {engines: [names], test: its full name, bullet: the words, message: a
// regular expression of its failure}. None fails today.
export const knownFailures = [];

#pragma once

#include <cstdint>

#include "core/format/SaveFacts.h"

namespace vexmoor::testkit {

// A plain, step-by-step model of the statistics of a save, kept slow on purpose so that it can
// be read against the rules line by line: every search a byte-by-byte scan, every field read
// byte by byte with zeros beyond the image, the calendar's standard table as its formulas, and
// the RPLS section chosen by trying every tag with its whole layout. It gives what analyseSave
// gives for any image, every field of SaveFacts; the tests and the fuzz targets compare the
// two.
//
// The rules it follows, in order:
// - The GAME record: the first "GAME" followed by 848, else by 300, else by 798; a tag at
//   position 0 is not found. The turn at +64, the playing time in ms at +604 (whole seconds,
//   truncated), the C3MT mark '@' at +19.
// - The save's calendar: the header's version and the "BIC " block of the rules
//   (docs/save-format.md, "Header"), the rules' GAME section and its time scale ("Calendar"),
//   the turn limit at GAME+600 from version 18.06 on. A turn from 0 to the last turn (540, or
//   the limit above it) is kept, any other is 0; the standard scale gives a turn up to 540 the
//   standard table's year, any other scale years part by part, no year 0, and no year for
//   months or weeks or beyond 32 bits.
// - The RPLS section: of the tags from the first one on (none when the first is at 0), the
//   one whose bytes hold the most of the layout (core/format/ReloadList.h), a tag inside the
//   records of one tried before it left out; its type letters counted in steps of 17 from +11, up
//   to the first 'E' and no further than a whole list's end (else the image's end).
// - Reloads are the turn records counted minus one; the session time the playing time over
//   the reloads (over 1 below one reload); the percentage reloads * 100 / turn (0 at turn 0)
//   rounded to one decimal, halves to even.
core::SaveFacts modelStatistics(const std::uint8_t* data, std::int32_t size);

}  // namespace vexmoor::testkit

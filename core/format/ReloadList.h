#pragma once

#include <cstdint>

// The RPLS section as the game writes it, near the end of the image: found by its layout, not
// by the first four letters "RPLS" (a city may be named so), and read to tell whether it and
// what follows it are whole. docs/save-format.md has the layout and the real saves behind it.
//
// From the tag: "RPLS", a 32-bit count of the turn records in the list, then the list itself,
// records one after another, each opening with "RPL" and its type letter:
//   "RPLT" turn record:  17 bytes (the type letter, a 32-bit 5, the turn, 5 more bytes);
//   "RPLE" event record: 18 bytes, then a text that ends with a zero byte.
// The list ends at the first bytes that do not open a record: a zero word, then the PEER
// section (its tag, its length, that many bytes), and there the game's image ends, or the
// C3X patch's trailer follows (core/format/SaveFootprint.h). A game's first save holds one turn
// record and no event record. The reload count reads the type letters in steps of 17 bytes
// (SaveFacts.cpp), which holds for the leading turn records, up to the first event record.
namespace vexmoor::core {

// What follows a whole list.
enum class SaveEnd : std::uint8_t {
    Whole,       // the zero word and the PEER section end the image, or a C3X trailer does
    Missing,     // the image ends before or inside them, or other bytes stand in their place
    BytesAfter,  // they are there, and bytes the game does not write follow them
};

struct ReloadSection {
    std::int32_t at = 0;             // the section's "RPLS" tag; 0 without one
    bool listWhole = false;          // its list holds as many turn records as it counts (at least
                                     // one) and ends before the image does
    std::int32_t listEnd = 0;        // where a whole list ends: the zero word
    SaveEnd end = SaveEnd::Missing;  // what follows a whole list
};

// The RPLS section of the image data[0, size), whose first "RPLS" tag the tag search found at
// firstTag (0: none, and no section). Of the tags from firstTag on, the section is the one
// whose bytes hold the most of the layout: a whole list that whole end bytes follow, else a
// whole list, else a list the image's end cuts, else one that opens with a record, else a
// bare tag; among equals the one with more turn records, then the first. A tag inside the
// records of one before it is not a section. The image needs its guard bytes (TagSearch.h);
// nothing else beyond it is read. Linear in the bytes after firstTag.
ReloadSection findReloadSection(const std::uint8_t* data, std::int32_t size, std::int32_t firstTag);

}  // namespace vexmoor::core

#pragma once

#include <cstdint>

// The list of the RPLS section as the game writes it, read only to tell whether it is whole.
//
// Layout, from the tag: "RPLS", a 32-bit count of the turn records in the list, then the
// list itself, records one after another, each opening with "RPL" and its type letter:
//   "RPLT" turn record:  17 bytes (the type letter, a 32-bit 5, the turn, 5 more bytes);
//   "RPLE" event record: 18 bytes, then a text that ends with a zero byte.
// The list ends at the first bytes that do not open a record (a zero word, then the next
// section). The reload count reads the type letters in steps of 17 bytes instead, which
// holds for the leading turn records, up to the first event record.
namespace vexmoor::core {

// Whether the list of the RPLS section at rpls in data[0, size) is cut: it holds fewer turn
// records than its count says, or it runs up to the end of the image (a record cut short,
// or nothing after the last record). Bytes at and beyond size are never read.
bool reloadListIsCut(const std::uint8_t* data, std::int32_t size, std::int32_t rpls);

}  // namespace vexmoor::core

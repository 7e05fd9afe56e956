#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "core/format/TagSearch.h"

namespace vexmoor::core {

// The GAME record a save's facts are read from. Its tag "GAME" is followed by the 32-bit
// length of the rest of the record: 848 in Conquests saves, 300 or 798 in others. The
// record read is the first one of length 848, else the first of 300, else the first of
// 798. The tag search gives 0 for "not found", so a record at position 0 is never read.
// The statistics search these together with their other tags (SaveFacts.cpp) and hand
// the position on (SaveFacts::gameRecordAt) to the readers of the record's other fields.
inline constexpr std::array<TagQuery, 3> kGameRecordQueries{
    {{"GAME", 848}, {"GAME", 300}, {"GAME", 798}}};

// The position of the record read, from the first hits of kGameRecordQueries in their
// order (0 for none); 0 without a record.
constexpr std::int32_t chooseGameRecord(std::span<const std::int32_t, 3> firstHits) {
    for (const std::int32_t at : firstHits)
        if (at > 0) return at;
    return 0;
}

}  // namespace vexmoor::core

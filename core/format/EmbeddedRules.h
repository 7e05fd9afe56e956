#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/format/ShortName.h"

// The rules a save carries with it. A Conquests save embeds the scenario's rules (BIQ data)
// right after its header; a game on the standard rules embeds only their header, and the
// game then takes its names from the standard rules.
namespace vexmoor::core {

class BoundedImage;

// Where the embedded rules lie in the image: [begin, end).
struct RulesRange {
    std::int32_t begin = 0;
    std::int32_t end = 0;
};

// The embedded rules: the "BIC " block, where the header's layout puts it (block, see
// SaveHeader), holds its own length at block + 4, the first field of that block (at
// block + 8) is the length of the rules, and the rules follow the block, opening with "BIC"
// and a fourth letter, then "VER#" (Quintillus, savFile/EmbeddedRules.java). Nothing when
// the block is not there or the rules do not lie wholly inside the image.
std::optional<RulesRange> embeddedRules(const BoundedImage& image, std::int32_t block);

// The lists of the rules whose names a save's settings refer to by index.
enum class RulesList { DifficultyLevels, WorldSizes };

// The most entries a list is taken to have; a count beyond it is not a list.
inline constexpr std::int32_t kMaxListEntries = 64;

// What the embedded rules say about the name at an index of a list.
struct RulesName {
    bool listEmbedded = false;      // the rules carry their own copy of the list
    std::int32_t count = 0;         // the entries of that list
    std::optional<ShortName> name;  // the name at the index, when it is plain ASCII
};
RulesName embeddedName(const BoundedImage& image, RulesRange rules, RulesList list,
                       std::int32_t index);

// The names of the standard Conquests rules, for saves that do not embed the list.
inline constexpr std::array<std::string_view, 8> kStandardDifficultyNames{
    "Chieftain", "Warlord", "Regent", "Monarch", "Emperor", "Demigod", "Deity", "Sid"};
inline constexpr std::array<std::string_view, 5> kStandardWorldSizeNames{
    "Tiny", "Small", "Standard", "Large", "Huge"};

}  // namespace vexmoor::core

#include "core/format/EmbeddedRules.h"

#include "core/format/BoundedImage.h"

namespace vexmoor::core {

namespace {

// From the "BIC " tag: the length of the block that follows, then its first field.
constexpr std::int64_t kBlockLength = 4;
constexpr std::int64_t kRulesLength = 8;
constexpr std::int32_t kVersionTagOffset = 4;

// A list of the rules: its tag, the count of records, then each record as its length and
// that many bytes. The lists read here have records of one fixed length, with the name at a
// fixed place in each.
struct ListShape {
    std::string_view tag;
    std::int32_t recordLength;
    std::int32_t nameOffset;
    std::int32_t nameLength;
};
constexpr ListShape kDifficultyLevels{"DIFF", 120, 0, 64};
constexpr ListShape kWorldSizes{"WSIZ", 80, 32, 32};

const ListShape& shapeOf(RulesList list) {
    return list == RulesList::DifficultyLevels ? kDifficultyLevels : kWorldSizes;
}

// Whether a list of this shape with a plausible count starts at position and ends inside the
// rules; its count when so.
std::optional<std::int32_t> listAt(const BoundedImage& image, RulesRange rules,
                                   const ListShape& shape, std::int64_t position) {
    const std::optional<std::int32_t> count = image.int32At(position + 4);
    if (!count || *count < 1 || *count > kMaxListEntries) return std::nullopt;
    const std::int64_t stride = 4 + std::int64_t(shape.recordLength);
    if (position + 8 + *count * stride > rules.end) return std::nullopt;
    for (std::int32_t k = 0; k < *count; ++k)
        if (image.int32At(position + 8 + k * stride) != shape.recordLength) return std::nullopt;
    return count;
}

}  // namespace

std::optional<RulesRange> embeddedRules(const BoundedImage& image, std::int32_t block) {
    if (!image.textAt(block, "BIC ")) return std::nullopt;
    const std::optional<std::int32_t> blockLength = image.int32At(block + kBlockLength);
    const std::optional<std::int32_t> rulesLength = image.int32At(block + kRulesLength);
    if (!blockLength || !rulesLength || *blockLength < 4 || *rulesLength < 8) return std::nullopt;
    const std::int64_t begin = block + kRulesLength + *blockLength;
    if (!image.holds(begin, *rulesLength)) return std::nullopt;
    if (!image.textAt(begin, "BIC") || !image.textAt(begin + kVersionTagOffset, "VER#"))
        return std::nullopt;
    return RulesRange{std::int32_t(begin), std::int32_t(begin + *rulesLength)};
}

RulesName embeddedName(const BoundedImage& image, RulesRange rules, RulesList list,
                       std::int32_t index) {
    const ListShape& shape = shapeOf(list);
    // The tag may also occur inside texts of earlier lists; the first place where a whole
    // list of the right shape follows it is the list.
    for (std::optional<std::int32_t> at = image.find(shape.tag, rules.begin, rules.end); at;
         at = image.find(shape.tag, std::int64_t(*at) + 1, rules.end)) {
        const std::optional<std::int32_t> count = listAt(image, rules, shape, *at);
        if (!count) continue;
        RulesName result{true, *count, std::nullopt};
        if (index >= 0 && index < *count) {
            const std::int64_t record = *at + 8 + index * (4 + std::int64_t(shape.recordLength));
            result.name =
                ShortName::fromField(image.bytes(record + 4 + shape.nameOffset, shape.nameLength));
        }
        return result;
    }
    return {};
}

}  // namespace vexmoor::core

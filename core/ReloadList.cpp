#include "core/ReloadList.h"

namespace vexmoor::core {

namespace {

constexpr std::int64_t kCountOffset = 4;
constexpr std::int64_t kFirstRecordOffset = 8;
constexpr std::int64_t kTurnRecordLength = 17;
constexpr std::int64_t kEventRecordFixedLength = 18;  // the text and its zero byte follow

}  // namespace

bool reloadListIsCut(const std::uint8_t* data, std::int32_t size, std::int32_t rpls) {
    const std::int64_t end = size;
    if (rpls + kFirstRecordOffset > end) return true;
    std::uint32_t counted = 0;
    for (int i = 0; i < 4; ++i)
        counted |= std::uint32_t(data[rpls + kCountOffset + i]) << (8 * i);
    const std::int64_t turnRecordsCounted = std::int32_t(counted);

    std::int64_t turnRecords = 0;
    std::int64_t at = rpls + kFirstRecordOffset;
    for (;;) {
        // At least one byte after the list: a list that reaches the end may go on beyond it.
        if (at + 4 > end) return true;
        if (data[at] != 'R' || data[at + 1] != 'P' || data[at + 2] != 'L') break;
        const std::uint8_t type = data[at + 3];
        if (type == 'T') {
            at += kTurnRecordLength;
            ++turnRecords;
        } else if (type == 'E') {
            std::int64_t text = at + kEventRecordFixedLength;
            while (text < end && data[text] != 0)
                ++text;
            if (text >= end) return true;
            at = text + 1;
        } else {
            break;
        }
    }
    return turnRecords < turnRecordsCounted;
}

}  // namespace vexmoor::core

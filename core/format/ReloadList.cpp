#include "core/format/ReloadList.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "core/format/BoundedImage.h"
#include "core/format/TagSearch.h"

namespace vexmoor::core {

namespace {

constexpr std::string_view kTag = "RPLS";
constexpr std::int64_t kCountOffset = 4;
constexpr std::int64_t kFirstRecordOffset = 8;
constexpr std::int64_t kTurnRecordLength = 17;
constexpr std::int64_t kEventRecordFixedLength = 18;  // the text and its zero byte follow

// After the list: a zero word, then the PEER section's tag and length.
constexpr std::int64_t kZeroWord = 4;
constexpr std::string_view kPeerTag = "PEER";
constexpr std::int64_t kPeerHeader = 8;

// The C3X trailer (core/format/SaveFootprint.cpp): the mark, the patch's data, the data's length,
// the mark again.
constexpr std::string_view kC3xMark{
    "\x22"
    "C3X"};
constexpr std::int64_t kC3xFrame = 2 * 4 + 4;

// What the bytes from one tag on hold of the list's layout.
struct ListReading {
    bool opened = false;     // at least one record follows the count
    bool runsToEnd = false;  // the image ends inside the count or the list
    bool whole = false;      // the count's turn records (at least one), and the list's end
    std::int64_t turnRecords = 0;
    std::int64_t end = 0;  // where the list ends, or the image's end when it runs to it

    // How much of the layout the bytes hold, for the choice among tags.
    int level(SaveEnd after) const {
        if (whole) return after == SaveEnd::Whole ? 4 : 3;
        if (runsToEnd) return 2;
        return opened ? 1 : 0;
    }
};

ListReading readList(const BoundedImage& image, std::int64_t tag) {
    ListReading list;
    const std::int64_t size = image.size();
    const std::optional<std::int32_t> count = image.int32At(tag + kCountOffset);
    std::int64_t at = tag + kFirstRecordOffset;
    for (;;) {
        // A list that reaches the end of the image may go on beyond it.
        if (!image.holds(at, 4)) {
            list.runsToEnd = true;
            list.end = size;
            return list;
        }
        if (!image.textAt(at, "RPL")) break;
        const std::uint8_t type = *image.byteAt(at + 3);
        std::int64_t next = 0;
        if (type == 'T') {
            next = at + kTurnRecordLength;
            ++list.turnRecords;
        } else if (type == 'E') {
            const std::optional<std::int32_t> zero =
                image.holds(at + kEventRecordFixedLength, 1)
                    ? image.find(std::string_view("\0", 1), at + kEventRecordFixedLength, size)
                    : std::nullopt;
            next = zero ? *zero + 1 : size + 1;
        } else {
            break;
        }
        if (next > size) {
            list.runsToEnd = true;
            list.end = size;
            return list;
        }
        list.opened = true;
        at = next;
    }
    list.end = at;
    list.whole = count && *count >= 1 && list.turnRecords == *count;
    return list;
}

// Whether a C3X trailer lies exactly in [from, until) of the image.
bool c3xTrailerIn(const BoundedImage& image, std::int64_t from, std::int64_t until) {
    if (!image.textAt(from, kC3xMark) || !image.textAt(until - 4, kC3xMark)) return false;
    const std::optional<std::int32_t> dataLength = image.int32At(until - 8);
    return dataLength && *dataLength > 0 && until - from == *dataLength + kC3xFrame;
}

// What the bytes from the end of a whole list on hold.
SaveEnd endAfterList(const BoundedImage& image, std::int64_t listEnd) {
    const std::int64_t size = image.size();
    if (!image.holds(listEnd, kZeroWord + kPeerHeader)) return SaveEnd::Missing;
    if (image.int32At(listEnd) != 0 || !image.textAt(listEnd + kZeroWord, kPeerTag))
        return SaveEnd::Missing;
    const std::int32_t peerLength = *image.int32At(listEnd + kZeroWord + 4);
    if (peerLength < 0) return SaveEnd::Missing;
    const std::int64_t end = listEnd + kZeroWord + kPeerHeader + peerLength;
    if (end > size) return SaveEnd::Missing;
    if (end == size || c3xTrailerIn(image, end, size)) return SaveEnd::Whole;

    // A trailer's first bytes: a trailer cut short, unless a whole one ends before the image.
    const std::int64_t opened = std::min<std::int64_t>(4, size - end);
    if (std::memcmp(image.bytes(end, opened).data(), kC3xMark.data(), std::size_t(opened)) != 0)
        return SaveEnd::BytesAfter;
    for (std::optional<std::int32_t> mark = image.find(kC3xMark, end + kC3xFrame - 4, size); mark;
         mark = image.find(kC3xMark, std::int64_t(*mark) + 1, size))
        if (c3xTrailerIn(image, end, std::int64_t(*mark) + 4)) return SaveEnd::BytesAfter;
    return SaveEnd::Missing;
}

}  // namespace

ReloadSection findReloadSection(const std::uint8_t* data, std::int32_t size,
                                std::int32_t firstTag) {
    ReloadSection best;
    if (firstTag <= 0) return best;
    const BoundedImage image(data, size);
    int bestLevel = -1;
    std::int64_t bestTurnRecords = 0;
    // The records of the tags read so far, as one stretch while they overlap: a tag inside
    // them is text or data of a record. Each byte is read as a record at most twice.
    std::int64_t recordsFrom = 0;
    std::int64_t recordsUntil = 0;
    for (std::int32_t tag = firstTag; tag > 0; tag = FindStr(data, size, kTag, tag + 1)) {
        if (tag >= recordsFrom && tag < recordsUntil) continue;
        const ListReading list = readList(image, tag);
        const SaveEnd end = list.whole ? endAfterList(image, list.end) : SaveEnd::Missing;
        const int level = list.level(end);
        if (level > bestLevel || (level == bestLevel && list.turnRecords > bestTurnRecords)) {
            bestLevel = level;
            bestTurnRecords = list.turnRecords;
            best = {tag, list.whole, list.whole ? std::int32_t(list.end) : 0, end};
        }
        if (list.opened) {
            const std::int64_t from = tag + kFirstRecordOffset;
            if (from > recordsUntil) recordsFrom = from;
            recordsUntil = std::max(recordsUntil, list.end);
        }
    }
    return best;
}

}  // namespace vexmoor::core

#include "web/engine/ArchiveSlices.h"

#include <algorithm>
#include <cstring>

#include "core/util/CoreError.h"
#include "core/util/LittleEndian.h"

namespace vexmoor::web {

namespace {

constexpr std::size_t kSliceHeaderBytes = 12;

}  // namespace

ArchiveSlices::ArchiveSlices(std::span<const std::uint8_t> packed, std::uint64_t archiveSize)
    : archiveSize_(archiveSize) {
    std::size_t at = 0;
    while (at < packed.size()) {
        if (packed.size() - at < kSliceHeaderBytes)
            throw core::CoreError("The page's slices of the archive are cut");
        const std::uint64_t start = core::loadLittle64(packed.data() + at);
        const std::size_t length = core::loadLittle32(packed.data() + at + 8);
        at += kSliceHeaderBytes;
        if (packed.size() - at < length || start > archiveSize || length > archiveSize - start)
            throw core::CoreError("The page's slices of the archive are cut");
        slices_.push_back({start, packed.subspan(at, length)});
        at += length;
    }
}

core::ZipArchiveReader ArchiveSlices::reader() const {
    return [this](std::uint64_t offset, std::uint8_t* to, std::size_t length) -> std::size_t {
        if (offset >= archiveSize_) return 0;
        const std::uint64_t wanted = std::min<std::uint64_t>(length, archiveSize_ - offset);
        for (const Slice& slice : slices_) {
            if (offset < slice.start || offset - slice.start > slice.bytes.size() ||
                wanted > slice.bytes.size() - (offset - slice.start))
                continue;
            std::memcpy(to, slice.bytes.data() + (offset - slice.start), std::size_t(wanted));
            return std::size_t(wanted);
        }
        throw NeedBytes{offset, wanted};
    };
}

}  // namespace vexmoor::web

/*
 * Moves a save from its source into the active image through a small state machine. beginRead
 * names the destination and enters Reading, endRead expands or accepts the bytes in the spare
 * buffer and enters Read, and commitLoad swaps the buffers. readBytes and readFrom wrap the first
 * two steps; the commit is left to the caller.
 */
#include "core/format/SaveImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/format/TagSearch.h"
#include "core/util/CoreError.h"
#include "core/util/NumberText.h"

namespace vexmoor::core {

namespace {

std::uint8_t* allocateZeroed(std::int32_t capacity) {
    // Untouched pages: the buffers cost memory only as far as loads fill them.
    return allocatePages(std::size_t(capacity) + kImageGuardBytes);
}

[[noreturn]] void throwTooLarge(std::string_view name, std::int64_t length, bool compressed) {
    const std::int32_t limit = compressed ? kInputCapacity : kImageCapacity;
    throw CoreError("Cannot load \"" + std::string(name) + "\": it is too large for a " +
                    (compressed ? "compressed" : "plain") + " save (" + IntToStr(length) +
                    " bytes, at most " + IntToStr(limit) + ")");
}

}  // namespace

// Mirrors the constructor's allocations, one input buffer and two image buffers, and must change
// with them.
std::size_t SaveImage::addressSpace() {
    return pagesAddressSpace(std::size_t(kInputCapacity) + kImageGuardBytes) +
           2 * pagesAddressSpace(std::size_t(kImageCapacity) + kImageGuardBytes);
}

SaveImage::SaveImage() : input_(allocateZeroed(kInputCapacity)) {
    for (ImageBuffer& image : images_)
        image.bytes.reset(allocateZeroed(kImageCapacity));
}

std::uint8_t* SaveImage::beginRead(std::string_view name, std::int64_t length, bool compressed) {
    // Reset before the size check, so a refused save also drops an earlier read that was not
    // committed.
    stage_ = Stage::Idle;
    if (length > (compressed ? kInputCapacity : kImageCapacity))
        throwTooLarge(name, length, compressed);
    readLength_ = std::int32_t(std::max<std::int64_t>(0, length));
    readCompressed_ = compressed;
    stage_ = Stage::Reading;
    if (compressed) return input_.get();
    ImageBuffer& target = spare();
    // Raised before any byte arrives: if the read breaks off, the next endRead on this buffer
    // still knows how far to clear.
    target.highWater = std::max(target.highWater, readLength_);
    return target.bytes.get();
}

void SaveImage::endRead(std::int64_t modified) {
    if (stage_ != Stage::Reading) return;
    ImageBuffer& target = spare();
    std::int32_t size = readLength_;
    target.decode.reset();
    if (readCompressed_) {
        target.decode = explode(input_.get(), readLength_, target.bytes.get());
        size = target.decode->size;
    }

    // What an earlier, longer image left behind must not be read as part of this one.
    if (target.highWater > size)
        std::memset(target.bytes.get() + size, 0, std::size_t(target.highWater - size));
    target.highWater = size;
    target.size = size;
    pendingTime_ = evenSecond(modified);
    stage_ = Stage::Read;
}

void SaveImage::readFrom(std::string_view name, std::int64_t length, bool compressed,
                         const std::function<void(std::uint8_t*)>& read, std::int64_t modified) {
    std::uint8_t* const destination = beginRead(name, length, compressed);
    try {
        read(destination);
    } catch (...) {
        // Leaving Reading keeps a later endRead and commitLoad from accepting a half-filled
        // buffer.
        stage_ = Stage::Idle;
        throw;
    }
    endRead(modified);
}

void SaveImage::readBytes(std::string_view name, const std::uint8_t* bytes, std::int64_t length,
                          std::int64_t modified) {
    // The length is tested first, so input under two bytes is never indexed and counts as plain.
    const bool compressed = length >= 2 && isCompressedHeader(bytes[0], bytes[1]);
    readFrom(
        name, length, compressed,
        [&](std::uint8_t* destination) {
            if (length > 0) std::memcpy(destination, bytes, std::size_t(length));
        },
        modified);
}

void SaveImage::commitLoad() {
    // A repeated commit must stop here, or the swap would bring the previous image back.
    if (stage_ != Stage::Read) return;
    // Size and decode outcome live in the buffer and switch with it; only the time is copied.
    active_ = 1 - active_;
    fileTime_ = pendingTime_;
    loaded_ = true;
    stage_ = Stage::Idle;
}

}  // namespace vexmoor::core

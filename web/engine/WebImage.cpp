/*
 * Holds one save image in buffers that are reused from load to load. A caller gets a write address
 * from prepare(), fills it, then calls load(), which relies on the length and compression flag
 * that prepare() recorded.
 */
#include "web/engine/WebImage.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/CoreError.h"
#include "core/Explode.h"
#include "core/NumberText.h"
#include "core/TagSearch.h"

namespace vexmoor::web {

namespace {

std::uint8_t* allocateZeroed(std::int32_t capacity) {
    // calloc supplies the zeroed guard bytes and matches the std::free in FreeDeleter.
    auto* bytes =
        static_cast<std::uint8_t*>(std::calloc(std::size_t(capacity) + core::kImageGuardBytes, 1));
    if (bytes == nullptr) throw std::bad_alloc();
    return bytes;
}

// JavaScript file sizes are whole numbers below 2^53, so the text is exact.
std::string byteCount(double length) {
    return core::IntToStr(std::int64_t(length));
}

}  // namespace

void WebImage::allocate() {
    if (image_) return;
    image_.reset(allocateZeroed(kImageCapacity));
    input_.reset(allocateZeroed(kInputCapacity));
}

std::uint8_t* WebImage::prepare(std::string_view name, double length, bool compressed) {
    const std::int32_t capacity = compressed ? kInputCapacity : kImageCapacity;
    // The negated form also takes this branch for NaN, where length > capacity would be false.
    if (!(length <= capacity))
        throw core::CoreError("Cannot load \"" + std::string(name) + "\": it is too large for a " +
                              (compressed ? "compressed" : "plain") + " save (" +
                              byteCount(length) + " bytes, at most " + core::IntToStr(capacity) +
                              ")");
    allocate();
    pendingLength_ = std::max<std::int32_t>(0, std::int32_t(length));
    pendingCompressed_ = compressed;
    if (compressed) return input_.get();
    // Raised before the bytes arrive, so an abandoned plain write is still cleared by the next
    // load().
    highWater_ = std::max(highWater_, pendingLength_);
    return image_.get();
}

void WebImage::load() {
    allocate();
    std::int32_t size = pendingLength_;
    if (pendingCompressed_) size = core::decompress(input_.get(), pendingLength_, image_.get());
    // What an earlier, longer image left behind must not be read as part of this one.
    if (highWater_ > size) std::memset(image_.get() + size, 0, std::size_t(highWater_ - size));
    // The mark can drop because the tail is now zero: after 5,000 bytes, a 3,000-byte load clears
    // 3,000 to 4,999.
    highWater_ = size;
    size_ = size;
}

}  // namespace vexmoor::web

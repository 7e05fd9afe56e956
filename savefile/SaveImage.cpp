#include "SaveImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "AppError.h"
#include "Explode.h"
#include "FileTime.h"

namespace vexmoor {

namespace {

std::uint8_t* allocateZeroed(std::size_t size) {
    // Untouched pages: the buffers cost memory only as far as loads fill them.
    return core::allocatePages(size);
}

[[noreturn]] void throwTooLarge(const QString& name, std::int64_t length, bool compressed) {
    const std::int64_t limit = compressed ? kInBufSize : kDataBufSize;
    throw AppError(QStringLiteral("Cannot load \"%1\": it is too large for a %2 save (%3 bytes, "
                                  "at most %4)")
                       .arg(name,
                            compressed ? QStringLiteral("compressed") : QStringLiteral("plain"),
                            QString::number(length), QString::number(limit)));
}

}  // namespace

SaveImage::SaveImage() : inBuf_(allocateZeroed(std::size_t(kInBufSize) + kGuardBytes)) {
    for (ImageBuffer& image : images_)
        image.bytes.reset(allocateZeroed(std::size_t(kDataBufSize) + kGuardBytes));
}

void SaveImage::readBytes(const QString& name, const std::uint8_t* bytes, std::int64_t length,
                          std::int64_t modified) {
    const bool compressed = length >= 2 && isCompressedHeader(bytes);
    readFrom(
        name, length, compressed,
        [&](std::uint8_t* destination) {
            if (length > 0) std::memcpy(destination, bytes, std::size_t(length));
        },
        modified);
}

void SaveImage::readFrom(const QString& name, std::int64_t length, bool compressed,
                         const std::function<void(std::uint8_t*)>& read, std::int64_t modified) {
    readPending_ = false;
    ImageBuffer& target = spare();
    std::int32_t size = 0;
    target.decode.reset();
    if (compressed) {
        if (length > kInBufSize) throwTooLarge(name, length, true);
        read(inBuf_.get());
        target.decode = core::explode(inBuf_.get(), std::int32_t(length), target.bytes.get());
        size = target.decode->size;
    } else {
        if (length > kDataBufSize) throwTooLarge(name, length, false);
        target.highWater = std::max(target.highWater, std::int32_t(length));
        read(target.bytes.get());
        size = std::int32_t(length);
    }

    // What an earlier, longer image left behind must not be read as part of this one.
    if (target.highWater > size)
        std::memset(target.bytes.get() + size, 0, std::size_t(target.highWater - size));
    target.highWater = size;
    target.size = size;
    pendingTime_ = evenSecond(modified);
    readPending_ = true;
}

void SaveImage::commitLoad() {
    if (!readPending_) return;
    active_ = 1 - active_;
    fileTime_ = pendingTime_;
    loaded_ = true;
    readPending_ = false;
}

}  // namespace vexmoor

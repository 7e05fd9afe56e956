#include "SaveImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cstring>
#include <new>

#include "AppError.h"
#include "Explode.h"
#include "FileTime.h"

namespace vexmoor {

namespace {

std::uint8_t* allocateZeroed(std::size_t size) {
    // calloc hands out untouched pages for large blocks: the buffers cost memory only
    // as far as loads fill them.
    auto* bytes = static_cast<std::uint8_t*>(std::calloc(size, 1));
    if (bytes == nullptr) throw std::bad_alloc();
    return bytes;
}

QString shown(const QString& fileName) {
    return QDir::toNativeSeparators(fileName);
}

// A compressed save begins with 00 (uncoded literals) and 06 (4,096-byte dictionary).
bool isCompressedHeader(const std::uint8_t header[2]) {
    return header[0] == 0x00 && header[1] == 0x06;
}

void readWhole(QFile& file, std::uint8_t* destination, qint64 length, const QString& fileName) {
    const qint64 got = file.read(reinterpret_cast<char*>(destination), length);
    if (got < 0)
        throw AppError(
            QStringLiteral("Cannot read \"%1\": %2").arg(shown(fileName), file.errorString()));
    if (got != length)
        throw AppError(QStringLiteral("Cannot read \"%1\": the file changed while it was read")
                           .arg(shown(fileName)));
}

[[noreturn]] void throwTooLarge(const QString& fileName, qint64 length, bool compressed) {
    const qint64 limit = compressed ? kInBufSize : kDataBufSize;
    throw AppError(QStringLiteral("Cannot load \"%1\": it is too large for a %2 save (%3 bytes, "
                                  "at most %4)")
                       .arg(shown(fileName),
                            compressed ? QStringLiteral("compressed") : QStringLiteral("plain"),
                            QString::number(length), QString::number(limit)));
}

}  // namespace

SaveImage::SaveImage() : inBuf_(allocateZeroed(std::size_t(kInBufSize) + kGuardBytes)) {
    for (ImageBuffer& image : images_)
        image.bytes.reset(allocateZeroed(std::size_t(kDataBufSize) + kGuardBytes));
}

void SaveImage::LoadSaveFile(const QString& fileName) {
    readFile(fileName);
    commitLoad();
}

void SaveImage::readFile(const QString& fileName) {
    readPending_ = false;

    const QFileInfo info(fileName);
    if (info.isDir())
        throw AppError(QStringLiteral("Cannot load \"%1\": it is a folder").arg(shown(fileName)));
    if (info.exists() && !info.isFile())
        throw AppError(
            QStringLiteral("Cannot load \"%1\": it is not a regular file").arg(shown(fileName)));

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw AppError(
            QStringLiteral("Cannot open \"%1\": %2").arg(shown(fileName), file.errorString()));

    const qint64 length = file.size();
    std::uint8_t header[2] = {};
    const bool compressed = length >= 2 && file.read(reinterpret_cast<char*>(header), 2) == 2 &&
                            isCompressedHeader(header);
    if (!file.seek(0))
        throw AppError(
            QStringLiteral("Cannot read \"%1\": %2").arg(shown(fileName), file.errorString()));

    fillSpare(fileName, length, compressed,
              [&](std::uint8_t* destination) { readWhole(file, destination, length, fileName); });
    pendingDateTime_ = fileDateTimeFromModified(file.fileTime(QFileDevice::FileModificationTime));
    readPending_ = true;
}

void SaveImage::readBytes(const QString& name, const std::uint8_t* bytes, qint64 length,
                          double fileDateTime) {
    readPending_ = false;
    const bool compressed = length >= 2 && isCompressedHeader(bytes);
    fillSpare(name, length, compressed, [&](std::uint8_t* destination) {
        if (length > 0) std::memcpy(destination, bytes, std::size_t(length));
    });
    pendingDateTime_ = fileDateTime;
    readPending_ = true;
}

void SaveImage::fillSpare(const QString& name, qint64 length, bool compressed,
                          const std::function<void(std::uint8_t*)>& read) {
    ImageBuffer& target = spare();
    std::int32_t size = 0;
    if (compressed) {
        if (length > kInBufSize) throwTooLarge(name, length, true);
        read(inBuf_.get());
        size = decompress(inBuf_.get(), std::int32_t(length), target.bytes.get());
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
}

void SaveImage::commitLoad() {
    if (!readPending_) return;
    active_ = 1 - active_;
    fileDateTime_ = pendingDateTime_;
    timeLoaded_ = true;
    readPending_ = false;
}

void SaveImage::StoreSaveFile(const QString& fileName) const {
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(
            QStringLiteral("Cannot write \"%1\": %2").arg(shown(fileName), file.errorString()));
    const qint64 written = file.write(reinterpret_cast<const char*>(dataBuf()), dataSize());
    if (written != dataSize() || !file.commit())
        throw AppError(
            QStringLiteral("Cannot write \"%1\": %2").arg(shown(fileName), file.errorString()));

    if (!timeLoaded_) return;  // nothing loaded yet: the file keeps the time of writing
    QFile stored(fileName);
    if (!stored.open(QIODevice::ReadOnly) ||
        !stored.setFileTime(localDateTimeFromFileDateTime(fileDateTime_),
                            QFileDevice::FileModificationTime))
        throw AppError(QStringLiteral("Cannot set the modification time of \"%1\": %2")
                           .arg(shown(fileName), stored.errorString()));
}

}  // namespace vexmoor

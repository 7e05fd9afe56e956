#include "savefile/SaveStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/AppError.h"
#include "core/util/CoreError.h"
#include "core/util/FileMessages.h"
#include "savefile/FilePath.h"
#include "savefile/SystemCalls.h"

namespace vexmoor {

void readSaveStream(core::SaveImage& image, int fd, const QByteArray& name) {
    image.discardRead();
    const QString shown = displayPath(name);
    const auto fail = [&](const QString& why) {
        throw AppError(QString::fromStdString(
            core::cannotReadMessage(shown.toStdString(), why.toStdString())));
    };
    if (::isatty(fd)) fail(QStringLiteral("it is a terminal"));
    struct stat info {};
    if (::fstat(fd, &info) != 0) fail(QString::fromLocal8Bit(std::strerror(errno)));

    // One byte more than the largest save either buffer holds tells a stream that is too
    // large, which readBytes then refuses by its length.
    constexpr qsizetype kLongest = std::max(core::kImageCapacity, core::kInputCapacity) + 1;
    QByteArray bytes(kLongest, Qt::Uninitialized);
    qsizetype length = 0;
    while (length < kLongest) {
        const ssize_t got = uninterrupted(
            [&] { return ::read(fd, bytes.data() + length, std::size_t(kLongest - length)); });
        if (got < 0) fail(QString::fromLocal8Bit(std::strerror(errno)));
        if (got == 0) break;
        length += got;
    }
    try {
        image.readBytes(shown.toStdString(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                        length, info.st_mtim.tv_sec);
    } catch (const core::CoreError& e) {  // too large for its buffer
        throw AppError(QString::fromStdString(e.message()));
    }
}

}  // namespace vexmoor

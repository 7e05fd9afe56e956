#include "savefile/ZipArchiveFile.h"

#include <QDateTime>

#include <cerrno>
#include <cstring>

#include "common/AppError.h"
#include "core/format/SaveFileName.h"
#include "core/format/ZipEntryImage.h"
#include "core/util/CoreError.h"
#include "core/util/FileMessages.h"
#include "savefile/FilePath.h"

namespace vexmoor {

namespace {

[[noreturn]] void cannotRead(const QByteArray& path, const QString& why) {
    throw AppError(QString::fromStdString(
        core::cannotReadArchiveMessage(displayPath(path).toStdString(), why.toStdString())));
}

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

bool isZipName(const QByteArray& path) {
    return core::isZipFileName(std::string_view(path.constData(), std::size_t(path.size())));
}

std::optional<ArchiveEntryName> archiveEntryName(const QByteArray& argument) {
    struct stat info {};
    if (argument.contains('\0') || ::lstat(argument.constData(), &info) == 0 || errno != ENOENT)
        return std::nullopt;
    // The first ".zip:" that ends the name of a file.
    const QByteArray lower = argument.toLower();
    for (qsizetype at = lower.indexOf(".zip:"); at >= 0; at = lower.indexOf(".zip:", at + 1)) {
        const QByteArray archive = argument.left(at + 4);
        if (::stat(archive.constData(), &info) == 0 && S_ISREG(info.st_mode))
            return ArchiveEntryName{archive, argument.mid(at + 5)};
    }
    return std::nullopt;
}

class ZipArchiveFile::Open {
  public:
    // Opens path without waiting (a FIFO put there cannot hold the read), a regular file
    // only; the same file as expected where one is given.
    Open(const QByteArray& path, const struct stat* expected) : path_(path) {
        if (path.contains('\0')) cannotRead(path, reason(EINVAL));
        fd_ = calls_.open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
        if (fd_ < 0) cannotRead(path, reason(errno));
        if (calls_.fstat(fd_, &info_) != 0) fail(reason(errno));
        if (!S_ISREG(info_.st_mode)) fail(QStringLiteral("it is not a regular file"));
        if (expected && (info_.st_dev != expected->st_dev || info_.st_ino != expected->st_ino ||
                         info_.st_size != expected->st_size ||
                         info_.st_mtim.tv_sec != expected->st_mtim.tv_sec ||
                         info_.st_mtim.tv_nsec != expected->st_mtim.tv_nsec))
            fail(QStringLiteral("it changed after its directory was read"));
    }
    ~Open() {
        if (fd_ >= 0) calls_.close(fd_);
    }
    Open(const Open&) = delete;
    Open& operator=(const Open&) = delete;

    const struct stat& info() const { return info_; }

    // Up to length bytes at offset, fewer only at the end of the file as it was opened.
    std::size_t readAt(std::uint64_t offset, std::uint8_t* to, std::size_t length) {
        const std::uint64_t size = std::uint64_t(info_.st_size);
        std::size_t done = 0;
        while (done < length && offset + done < size) {
            const ssize_t got = uninterrupted(
                [&] { return calls_.pread(fd_, to + done, length - done, off_t(offset + done)); });
            if (got < 0) fail(reason(errno));
            if (got == 0) break;  // shorter than when it was opened
            done += std::size_t(got);
        }
        return done;
    }

    core::ZipArchiveReader reader() {
        return [this](std::uint64_t offset, std::uint8_t* to, std::size_t length) {
            return readAt(offset, to, length);
        };
    }

  private:
    [[noreturn]] void fail(const QString& why) {
        calls_.close(fd_);
        fd_ = -1;
        cannotRead(path_, why);
    }

    SystemCalls calls_;
    QByteArray path_;
    int fd_ = -1;
    struct stat info_ {};
};

ZipArchiveFile::ZipArchiveFile(const QByteArray& path) : path_(path) {
    Open archive(path, nullptr);
    identity_ = archive.info();
    try {
        directory_ = core::readZipArchive(archive.reader(), std::uint64_t(identity_.st_size));
    } catch (const core::CoreError& e) {
        cannotRead(path, QString::fromStdString(e.message()));
    }
}

ZipArchiveFile::~ZipArchiveFile() = default;

QByteArray ZipArchiveFile::entryPath(const core::ZipEntry& entry) const {
    return path_ + '/' + QByteArray::fromStdString(entry.name);
}

QString ZipArchiveFile::faultMessage() const {
    return QString::fromStdString(
        core::archiveNotWholeMessage(displayPath(path_).toStdString(), directory_.fault));
}

std::int64_t ZipArchiveFile::entryTime(const core::ZipEntry& entry) const {
    if (entry.modified) return *entry.modified;
    const core::DosTime& t = entry.dosTime;
    const QDateTime local(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second),
                          Qt::LocalTime);
    return local.isValid() ? local.toSecsSinceEpoch() : identity_.st_mtim.tv_sec;
}

const core::ZipEntry& ZipArchiveFile::entryNamed(const QByteArray& name) const {
    const core::ZipEntry* found = nullptr;
    for (const core::ZipEntry& entry : directory_.entries) {
        if (entry.isFolder() || entry.name != name.toStdString()) continue;
        if (found)
            throw AppError(QStringLiteral("Cannot load \"%1\": the archive holds more than one "
                                          "entry of that name")
                               .arg(displayPath(entryPath(entry))));
        found = &entry;
    }
    if (!found) {
        const QString why = directory_.fault.empty()
                                ? QStringLiteral("the archive holds no such entry")
                                : QStringLiteral("the archive holds no such entry (%1)")
                                      .arg(QString::fromStdString(directory_.fault));
        throw AppError(
            QStringLiteral("Cannot load \"%1\": %2").arg(displayPath(path_ + '/' + name), why));
    }
    return *found;
}

void ZipArchiveFile::readEntry(core::SaveImage& image, const core::ZipEntry& entry) const {
    image.discardRead();
    Open archive(path_, &identity_);
    try {
        core::readZipEntry(image, displayPath(entryPath(entry)).toStdString(), entry,
                           archive.reader(), entryTime(entry));
    } catch (const core::CoreError& e) {
        throw AppError(QString::fromStdString(e.message()));
    }
}

}  // namespace vexmoor

#include "savefile/ZipArchiveFile.h"

#include <QDateTime>

#include <cerrno>
#include <cstring>

#include "app/common/AppError.h"
#include "core/CoreError.h"
#include "core/ZipEntryImage.h"
#include "savefile/FilePath.h"

namespace vexmoor {

namespace {

[[noreturn]] void cannotRead(const QByteArray& path, const QString& why) {
    throw AppError(
        QStringLiteral("Cannot read the archive \"%1\": %2").arg(displayPath(path), why));
}

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

bool isZipName(const QByteArray& path) {
    return path.size() > 4 && path.right(4).toLower() == ".zip";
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

ZipArchiveFile::ZipArchiveFile(const QByteArray& path) : path_(path) {
    if (path.contains('\0')) cannotRead(path, reason(EINVAL));
    fd_ = calls_.open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd_ < 0) cannotRead(path, reason(errno));
    try {
        struct stat info {};
        if (calls_.fstat(fd_, &info) != 0) cannotRead(path, reason(errno));
        if (!S_ISREG(info.st_mode)) cannotRead(path, QStringLiteral("it is not a regular file"));
        size_ = std::uint64_t(info.st_size);
        modified_ = info.st_mtim.tv_sec;
        directory_ =
            core::readZipArchive([this](std::uint64_t offset, std::uint8_t* to,
                                        std::size_t length) { return readAt(offset, to, length); },
                                 size_);
    } catch (const core::CoreError& e) {
        calls_.close(fd_);
        cannotRead(path, QString::fromStdString(e.message()));
    } catch (...) {
        calls_.close(fd_);
        throw;
    }
}

ZipArchiveFile::~ZipArchiveFile() {
    calls_.close(fd_);
}

QByteArray ZipArchiveFile::entryPath(const core::ZipEntry& entry) const {
    return path_ + '/' + QByteArray::fromStdString(entry.name);
}

QString ZipArchiveFile::faultMessage() const {
    return QStringLiteral("Cannot read the archive \"%1\" whole: %2")
        .arg(displayPath(path_), QString::fromStdString(directory_.fault));
}

std::size_t ZipArchiveFile::readAt(std::uint64_t offset, std::uint8_t* to,
                                   std::size_t length) const {
    std::size_t done = 0;
    while (done < length && offset + done < size_) {
        const ssize_t got = uninterrupted(
            [&] { return calls_.pread(fd_, to + done, length - done, off_t(offset + done)); });
        if (got < 0) cannotRead(path_, reason(errno));
        if (got == 0) break;  // shorter than when it was opened
        done += std::size_t(got);
    }
    return done;
}

std::int64_t ZipArchiveFile::entryTime(const core::ZipEntry& entry) const {
    if (entry.modified) return *entry.modified;
    const core::DosTime& t = entry.dosTime;
    const QDateTime local(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second),
                          Qt::LocalTime);
    return local.isValid() ? local.toSecsSinceEpoch() : modified_;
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
    try {
        core::readZipEntry(
            image, displayPath(entryPath(entry)).toStdString(), entry,
            [this](std::uint64_t offset, std::uint8_t* to, std::size_t length) {
                return readAt(offset, to, length);
            },
            entryTime(entry));
    } catch (const core::CoreError& e) {
        throw AppError(QString::fromStdString(e.message()));
    }
}

}  // namespace vexmoor

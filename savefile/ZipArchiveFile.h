#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>

#include "core/format/SaveImage.h"
#include "core/format/ZipArchive.h"
#include "savefile/SystemCalls.h"

namespace vexmoor {

// Whether a path names a zip archive by its name (core::isZipFileName: ".zip" in any case).
bool isZipName(const QByteArray& path);

// An entry of an archive named as "ARCHIVE.zip:PATH": the archive, the entry's name.
struct ArchiveEntryName {
    QByteArray archive;
    QByteArray entry;
};

// The archive and entry that argument names, where it is "ARCHIVE.zip:PATH" (".zip" in any
// case), no file of that whole name exists and ARCHIVE.zip is a regular file; none
// otherwise, when argument is a file's name.
std::optional<ArchiveEntryName> archiveEntryName(const QByteArray& argument);

// A zip archive of saves: its central directory, read when it is made, and each entry's
// save read into a SaveImage as readSaveFile reads a file. The archive is open only while
// its directory or an entry is read (a report of thousands of archives holds no descriptor
// for each), and read with pread, so any thread may read its entries at once; an archive
// that is no longer the file whose directory was read (another inode, size or time) is
// refused. Nothing is ever written under an entry's name.
class ZipArchiveFile {
  public:
    // Opens path (a regular file only, opened without waiting, as readSaveFile opens a
    // save) and reads its directory. Throws AppError "Cannot read the archive "PATH": REASON"
    // where it cannot be opened or is no zip archive; a directory that ends early keeps the
    // entries before (directory().fault says why).
    explicit ZipArchiveFile(const QByteArray& path);
    ~ZipArchiveFile();
    ZipArchiveFile(const ZipArchiveFile&) = delete;
    ZipArchiveFile& operator=(const ZipArchiveFile&) = delete;

    const QByteArray& path() const { return path_; }
    const core::ZipDirectory& directory() const { return directory_; }
    // The name that stands for an entry in rows and messages: PATH/NAME, the entry's name
    // as the archive stores it.
    QByteArray entryPath(const core::ZipEntry& entry) const;
    // The message of the archive's directory fault, for its row.
    QString faultMessage() const;

    // Reads the entry's save into image's spare buffer (core::readZipEntry), with its time:
    // the entry's own, as an extra field gives it or else its MS-DOS local time, the
    // archive's where it has none. Throws AppError with the reason.
    void readEntry(core::SaveImage& image, const core::ZipEntry& entry) const;

    // The entry of that name (its bytes as stored), not a folder. Throws AppError where the
    // archive holds none or several.
    const core::ZipEntry& entryNamed(const QByteArray& name) const;

  private:
    // The archive open for reading, the file whose directory was read (or is read now).
    class Open;
    std::int64_t entryTime(const core::ZipEntry& entry) const;

    QByteArray path_;
    struct stat identity_ {};  // of the file whose directory was read
    core::ZipDirectory directory_;
};

}  // namespace vexmoor

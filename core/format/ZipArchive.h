#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The structure of a zip archive (PKWARE's APPNOTE), read from its bytes in the order a
// reader with random access fetches them: the tail with the end of the central directory,
// the zip64 end record where there is one, the central directory, and each entry's local
// header. No file access: the command reads the bytes with pread, the web page with
// File.slice. Every function refuses what does not hold together with CoreError and the
// reason, and reads nothing beyond the bytes it is given.
namespace vexmoor::core {

// The end of central directory record, its longest comment, and the zip64 locator that
// may stand before it: the tail of an archive that holds them all.
inline constexpr std::size_t kZipEndRecordBytes = 22;
inline constexpr std::size_t kZip64LocatorBytes = 20;
inline constexpr std::size_t kZip64EndRecordBytes = 56;
inline constexpr std::size_t kZipTailBytes = kZip64LocatorBytes + kZipEndRecordBytes + 0xFFFF;
// A local header before its name and extra field.
inline constexpr std::size_t kZipLocalHeaderBytes = 30;
// A central directory this large holds about 600,000 entries: more than any archive of
// saves, and it is read into memory whole.
inline constexpr std::uint64_t kLargestZipDirectory = std::uint64_t{64} << 20;

// Where the central directory lies, from the end record (or the zip64 end record).
struct ZipDirectoryPlace {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;  // as the end record counts them
};

// What the tail of an archive says: the directory's place, or where the zip64 end record
// is, which readZip64End reads (kZip64EndRecordBytes from zip64EndAt).
struct ZipEnd {
    std::optional<ZipDirectoryPlace> directory;
    std::optional<std::uint64_t> zip64EndAt;
};

// Reads the end of the archive of archiveSize bytes from its last tail.size() bytes (all
// of them, or kZipTailBytes), and the zip64 end record at recordAt where it has one.
ZipEnd readZipEnd(std::span<const std::uint8_t> tail, std::uint64_t archiveSize);
ZipDirectoryPlace readZip64End(std::span<const std::uint8_t> record, std::uint64_t recordAt);

// A local time as MS-DOS keeps it, two seconds apart.
struct DosTime {
    int year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// One file (or folder) of the archive, as the central directory describes it.
struct ZipEntry {
    std::string name;          // its bytes as stored: UTF-8, code page 437 or another, unchecked
    std::uint16_t method = 0;  // 0 stored, 8 deflated
    std::uint16_t flags = 0;
    std::uint32_t crc = 0;
    std::uint64_t compressedSize = 0;
    std::uint64_t size = 0;  // expanded
    std::uint64_t localHeaderAt = 0;
    // Where the next entry's local header or the central directory begins: the entry's
    // data must end there, so that no two entries share bytes.
    std::uint64_t dataLimit = 0;
    bool sharesHeader = false;  // another entry names the same local header
    DosTime dosTime;
    // Seconds since 1970-01-01T00:00:00Z, where an extra field gives the time (Info-ZIP's
    // extended timestamp, or NTFS times).
    std::optional<std::int64_t> modified;

    bool isFolder() const { return !name.empty() && name.back() == '/'; }
    bool encrypted() const { return (flags & 0x1) != 0; }
};

struct ZipDirectory {
    std::vector<ZipEntry> entries;  // in the directory's order
    // Why the directory ends before the end record says it should, after the entries read.
    std::string fault;
};

// Reads the central directory's bytes (place.size of them, from place.offset).
ZipDirectory readZipDirectory(std::span<const std::uint8_t> bytes, const ZipDirectoryPlace& place);

// The bytes of an entry's local header to read: its fixed part and its name (the local
// name must be the central directory's).
std::size_t zipLocalHeaderLength(const ZipEntry& entry);

// Where the entry's data begins, from the zipLocalHeaderLength bytes at its local header.
// Throws where the header is not the entry's or its data runs past its dataLimit.
std::uint64_t zipEntryDataAt(std::span<const std::uint8_t> localHeader, const ZipEntry& entry);

// Reads length bytes of the archive at offset into to, and says how many: fewer only at
// the archive's end. May throw (the command's reads throw where the system fails them).
using ZipArchiveReader =
    std::function<std::size_t(std::uint64_t offset, std::uint8_t* to, std::size_t length)>;

// The central directory of an archive of archiveSize bytes, through read: its end, its zip64
// end where it has one, then its directory, as the functions above read them.
ZipDirectory readZipArchive(const ZipArchiveReader& read, std::uint64_t archiveSize);

// The saves among the entries (core::isSaveFileName of the name after its last '/'), ordered
// as a folder's listing is and grouped by the folder that holds them: folder by folder in
// byte order of their paths (the archive's top first), each folder's saves in byte order
// of their names.
struct ZipSave {
    std::size_t entry;        // index into the directory's entries
    std::string_view folder;  // the path of its folder within the archive, "" or "a/b/"
};
std::vector<ZipSave> savesInZip(const ZipDirectory& directory);

}  // namespace vexmoor::core

/*
 * Reads a zip archive's directory, finds where an entry's data lies and picks out the saves.
 * readZipArchive works from the end backwards: the tail holds the end record, which itself or
 * through a zip64 record places the central directory, and that lists the entries. To reach an
 * entry's data, a caller reads zipLocalHeaderLength bytes at its local header and passes them to
 * zipEntryDataAt. A bad end record or local header throws CoreError, while a damaged directory
 * keeps the entries read before the damage and records a fault.
 */
#include "core/format/ZipArchive.h"

#include <algorithm>

#include "core/format/SaveFileName.h"
#include "core/util/CoreError.h"
#include "core/util/LittleEndian.h"
#include "core/util/NumberText.h"

namespace vexmoor::core {

namespace {

// Signatures as u32 reads them, low byte first: 0x06054b50 stands in the archive as 'P', 'K', 5,
// 6.
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kLocalSignature = 0x04034b50;
// The fixed part of a directory entry; the name, the extra fields and the comment follow it in
// that order.
constexpr std::size_t kCentralHeaderBytes = 46;
// A 32-bit size or offset, or a 16-bit count, at its largest: the value is in the zip64
// records instead.
constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;
constexpr std::uint16_t kZip64Marker16 = 0xFFFF;

constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kNtfsExtra = 0x000a;
constexpr std::uint16_t kTimestampExtra = 0x5455;  // "UT", Info-ZIP's extended timestamp
// NTFS times count 100 ns from 1601-01-01T00:00:00Z.
constexpr std::int64_t kNtfsTicksPerSecond = 10'000'000;
// 134,774 days of 86,400 seconds.
constexpr std::int64_t kNtfsSecondsBefore1970 = 11'644'473'600;

// None of these three readers checks bounds: the caller must know that the whole value lies within
// bytes.
std::uint16_t u16(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint16_t(bytes[at] | bytes[at + 1] << 8);
}
std::uint32_t u32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return loadLittle32(bytes.data() + at);
}
std::uint64_t u64(std::span<const std::uint8_t> bytes, std::size_t at) {
    return loadLittle64(bytes.data() + at);
}

std::string entriesText(std::uint64_t count) {
    return IntToStr(std::int64_t(count)) + (count == 1 ? " entry" : " entries");
}

[[noreturn]] void refuse(std::string_view reason) {
    throw CoreError(std::string(reason));
}

// The directory as the end records place it, checked against where those records lie.
ZipDirectoryPlace checkedPlace(ZipDirectoryPlace place, std::uint64_t endAt) {
    // The size is compared with what is left after the offset, because a sum of two 64-bit values
    // from the archive could wrap. With endAt 1000 and offset 900, a size of 100 passes and 101 is
    // refused.
    if (place.offset > endAt || place.size > endAt - place.offset)
        refuse("its central directory would lie beyond the end of the archive");
    // Bounds the memory readZipArchive allocates for the directory, whose size comes from the
    // archive itself.
    if (place.size > kLargestZipDirectory)
        refuse("its central directory is larger than " +
               IntToStr(std::int64_t(kLargestZipDirectory >> 20)) + " MB");
    return place;
}

[[noreturn]] void refuseSplit() {
    refuse("it is one part of an archive split into several files");
}

DosTime dosTimeOf(std::uint16_t time, std::uint16_t date) {
    // The date packs 7 bits of years since 1980, 4 of month and 5 of day; the time packs 5 bits of
    // hours, 6 of minutes and 5 of two-second steps. The time 0x6C95 gives 13, 36 and 21 * 2, that
    // is 13:36:42.
    return {1980 + (date >> 9), date >> 5 & 0xF,  date & 0x1F,
            time >> 11,         time >> 5 & 0x3F, (time & 0x1F) * 2};
}

// Reads the extra fields of a central directory entry: the zip64 values of the fields
// whose 32-bit value is the marker, and the modification time.
void readExtra(std::span<const std::uint8_t> extra, ZipEntry& entry, bool zip64Size,
               bool zip64Compressed, bool zip64Offset) {
    std::optional<std::int64_t> timestamp, ntfs;
    // Each field is a 2-byte tag, a 2-byte length and its content. The position moves past the
    // content before the tag is looked at, so unknown fields are skipped.
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t tag = u16(extra, at);
        const std::size_t size = u16(extra, at + 2);
        at += 4;
        if (size > extra.size() - at) break;  // a cut field: the rest is not read
        const std::span<const std::uint8_t> field = extra.subspan(at, size);
        at += size;
        if (tag == kZip64Extra) {
            std::size_t next = 0;
            // The zip64 field holds only the values whose 32-bit form is the marker, packed in the
            // order of the calls below. If just the compressed size and the offset are marked,
            // they lie at bytes 0 and 8. A value the field is too short for leaves the entry's
            // 32-bit one in place.
            const auto take = [&](std::uint64_t& value, bool wanted) {
                if (!wanted || next + 8 > field.size()) return;
                value = u64(field, next);
                next += 8;
            };
            take(entry.size, zip64Size);
            take(entry.compressedSize, zip64Compressed);
            take(entry.localHeaderAt, zip64Offset);
        } else if (tag == kTimestampExtra && size >= 5 && (field[0] & 1)) {
            // Signed, so a time before 1970 comes out negative: 0xFFFFFFFF is -1, not a time far
            // ahead.
            timestamp = std::int32_t(u32(field, 1));
        } else if (tag == kNtfsExtra && size >= 4) {
            // The attributes start after 4 reserved bytes, each with its own tag and length.
            for (std::size_t in = 4; in + 4 <= field.size();) {
                const std::uint16_t attribute = u16(field, in);
                const std::size_t length = u16(field, in + 2);
                in += 4;
                if (length > field.size() - in) break;
                // Attribute 1 opens with the modification time; the other times that follow it are
                // not read.
                if (attribute == 1 && length >= 8) {
                    const std::uint64_t ticks = u64(field, in);
                    ntfs = std::int64_t(ticks / kNtfsTicksPerSecond) - kNtfsSecondsBefore1970;
                }
                in += length;
            }
        }
    }
    // Chosen after the loop because the fields may come in either order: the "UT" time wins over
    // the NTFS one.
    entry.modified = timestamp ? timestamp : ntfs;
}

}  // namespace

ZipEnd readZipEnd(std::span<const std::uint8_t> tail, std::uint64_t archiveSize) {
    if (tail.size() < kZipEndRecordBytes || tail.size() > archiveSize)
        refuse("it is not a zip archive (too short)");
    const std::uint64_t tailAt = archiveSize - tail.size();
    // The last end record whose comment fits in the archive.
    std::optional<std::size_t> found;
    // The + 1 is undone by at-- in the test, so the first position tried is the last where a
    // record fits and the last one tried is 0.
    for (std::size_t at = tail.size() - kZipEndRecordBytes + 1; at-- > 0;) {
        if (u32(tail, at) != kEndSignature) continue;
        if (at + kZipEndRecordBytes + u16(tail, at + 20) > tail.size()) continue;
        found = at;
        break;
    }
    if (!found) refuse("it is not a zip archive (no end of central directory)");
    const std::span<const std::uint8_t> end = tail.subspan(*found, kZipEndRecordBytes);
    const std::uint64_t endAt = tailAt + *found;

    // A zip64 locator, when there is one, stands directly before the end record.
    if (*found >= kZip64LocatorBytes) {
        const std::span<const std::uint8_t> locator =
            tail.subspan(*found - kZip64LocatorBytes, kZip64LocatorBytes);
        if (u32(locator, 0) == kZip64LocatorSignature) {
            // The part holding the zip64 record must be number 0, and the count of parts 0 or 1.
            if (u32(locator, 4) != 0 || u32(locator, 16) > 1) refuseSplit();
            const std::uint64_t recordAt = u64(locator, 8);
            // The record must end no later than the locator starts. The first test keeps the
            // subtraction in the second from wrapping.
            if (recordAt > endAt - kZip64LocatorBytes ||
                endAt - kZip64LocatorBytes - recordAt < kZip64EndRecordBytes)
                refuse("its zip64 end record would lie beyond its end");
            // The end record's own fields are not used here: the caller reads the record at
            // recordAt and gives it to readZip64End.
            return {std::nullopt, recordAt};
        }
    }
    // Both part numbers must be 0, and the entries in this part must equal the entries in total.
    if (u16(end, 4) != 0 || u16(end, 6) != 0 || u16(end, 8) != u16(end, 10)) refuseSplit();
    return {checkedPlace({u32(end, 16), u32(end, 12), u16(end, 10)}, endAt), std::nullopt};
}

ZipDirectoryPlace readZip64End(std::span<const std::uint8_t> record, std::uint64_t recordAt) {
    // A short read of the record also ends here, since readZipArchive passes on whatever it got.
    if (record.size() < kZip64EndRecordBytes || u32(record, 0) != kZip64EndSignature)
        refuse("its zip64 end record is missing or damaged");
    if (u32(record, 16) != 0 || u32(record, 20) != 0 || u64(record, 24) != u64(record, 32))
        refuseSplit();
    // Bounded by the zip64 record, not the end record, as the directory has to lie before both.
    return checkedPlace({u64(record, 48), u64(record, 40), u64(record, 32)}, recordAt);
}

ZipDirectory readZipDirectory(std::span<const std::uint8_t> bytes, const ZipDirectoryPlace& place) {
    ZipDirectory directory;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::span<const std::uint8_t> rest = bytes.subspan(at);
        if (rest.size() < kCentralHeaderBytes || u32(rest, 0) != kCentralSignature) {
            directory.fault =
                "its central directory is damaged after " + entriesText(directory.entries.size());
            break;
        }
        const std::size_t nameLength = u16(rest, 28);
        const std::size_t extraLength = u16(rest, 30);
        const std::size_t commentLength = u16(rest, 32);
        const std::size_t length = kCentralHeaderBytes + nameLength + extraLength + commentLength;
        if (length > rest.size()) {
            directory.fault =
                "its central directory is cut after " + entriesText(directory.entries.size());
            break;
        }
        ZipEntry entry;
        entry.flags = u16(rest, 8);
        entry.method = u16(rest, 10);
        entry.dosTime = dosTimeOf(u16(rest, 12), u16(rest, 14));
        entry.crc = u32(rest, 16);
        entry.compressedSize = u32(rest, 20);
        entry.size = u32(rest, 24);
        entry.localHeaderAt = u32(rest, 42);
        entry.name.assign(reinterpret_cast<const char*>(rest.data() + kCentralHeaderBytes),
                          nameLength);
        // The marker tests use the raw 32-bit fields, and the entry must already hold those
        // values, because readExtra replaces only the marked ones.
        readExtra(rest.subspan(kCentralHeaderBytes + nameLength, extraLength), entry,
                  u32(rest, 24) == kZip64Marker32, u32(rest, 20) == kZip64Marker32,
                  u32(rest, 42) == kZip64Marker32);
        directory.entries.push_back(std::move(entry));
        at += length;
    }
    // Only a shortfall is a fault: 70,000 entries read against a count of 4,464 (70,000 - 65,536)
    // pass.
    const std::uint64_t read = directory.entries.size();
    // An archive of more than 65,535 entries without zip64 records counts them modulo 2^16.
    if (directory.fault.empty() && read < place.entries &&
        (place.entries != kZip64Marker16 || read % 0x10000 != place.entries))
        directory.fault = "its central directory holds " + IntToStr(std::int64_t(read)) +
                          " of the " + entriesText(place.entries) + " its end record counts";

    // Each entry's data ends where the next local header (or the directory) begins.
    std::vector<std::uint64_t> starts;
    starts.reserve(directory.entries.size());
    for (const ZipEntry& entry : directory.entries)
        starts.push_back(entry.localHeaderAt);
    // Sorted apart from the entries, since the directory need not list them in the order of their
    // data.
    std::sort(starts.begin(), starts.end());
    for (ZipEntry& entry : directory.entries) {
        // With starts 0, 500, 500 and the directory at 900, the entry at 0 gets the limit 500, and
        // both at 500 get 900 and sharesHeader, because the start two places before next is also
        // theirs. An entry placed at or past the directory gets a limit not above its own start,
        // which zipEntryDataAt refuses.
        const auto next = std::upper_bound(starts.begin(), starts.end(), entry.localHeaderAt);
        entry.dataLimit = std::min(next == starts.end() ? place.offset : *next, place.offset);
        entry.sharesHeader = next - starts.begin() >= 2 && *(next - 2) == entry.localHeaderAt;
    }
    return directory;
}

std::size_t zipLocalHeaderLength(const ZipEntry& entry) {
    // Stops before the extra field, of which only the length is needed, and that is in the fixed
    // part.
    return kZipLocalHeaderBytes + entry.name.size();
}

std::uint64_t zipEntryDataAt(std::span<const std::uint8_t> header, const ZipEntry& entry) {
    if (entry.sharesHeader) refuse("it shares its data with another entry of the archive");
    if (entry.localHeaderAt >= entry.dataLimit)
        refuse("its local header would lie inside the archive's central directory");
    if (entry.dataLimit - entry.localHeaderAt < zipLocalHeaderLength(entry) ||
        header.size() < zipLocalHeaderLength(entry))
        refuse("its local header is cut");
    if (u32(header, 0) != kLocalSignature)
        refuse("its local header is not where the archive's directory puts it");
    const std::size_t nameLength = u16(header, 26);
    const std::size_t extraLength = u16(header, 28);
    // Cut to the directory's name length, the only length header was checked for; a longer local
    // name then fails the length comparison.
    const std::string_view localName(
        reinterpret_cast<const char*>(header.data()) + kZipLocalHeaderBytes,
        std::min(nameLength, entry.name.size()));
    if (nameLength != entry.name.size() || localName != entry.name)
        refuse("its local header names another file");
    // Uses the local header's own extra length, which can differ from the directory's.
    const std::uint64_t dataAt =
        entry.localHeaderAt + kZipLocalHeaderBytes + nameLength + extraLength;
    // With data at 142 and a limit of 200, up to 58 compressed bytes pass. Fewer are fine too, as
    // a data descriptor may follow the data.
    if (dataAt > entry.dataLimit || entry.compressedSize > entry.dataLimit - dataAt)
        refuse("its data runs into the next entry or the archive's directory");
    return dataAt;
}

ZipDirectory readZipArchive(const ZipArchiveReader& read, std::uint64_t archiveSize) {
    const auto bytesAt = [&read](std::uint64_t offset, std::uint64_t length) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
        // Shrinks to what the reader delivered, so a short read shows as a size below the one
        // asked for.
        bytes.resize(read(offset, bytes.data(), bytes.size()));
        return bytes;
    };
    const std::uint64_t tailLength = std::min<std::uint64_t>(archiveSize, kZipTailBytes);
    const std::vector<std::uint8_t> tail = bytesAt(archiveSize - tailLength, tailLength);
    if (tail.size() != tailLength) refuse("it ended while it was read");
    const ZipEnd end = readZipEnd(tail, archiveSize);
    const ZipDirectoryPlace place =
        end.directory
            ? *end.directory
            : readZip64End(bytesAt(*end.zip64EndAt, kZip64EndRecordBytes), *end.zip64EndAt);
    const std::vector<std::uint8_t> directory = bytesAt(place.offset, place.size);
    if (directory.size() != place.size) refuse("it ended while it was read");
    return readZipDirectory(directory, place);
}

std::vector<ZipSave> savesInZip(const ZipDirectory& directory) {
    std::vector<ZipSave> saves;
    for (std::size_t i = 0; i < directory.entries.size(); ++i) {
        const std::string_view name = directory.entries[i].name;
        const std::size_t slash = name.rfind('/');
        // The folder keeps its slash: "a/b/x" splits into "a/b/" and "x", and a name without a
        // slash has an empty folder.
        const std::size_t base = slash == std::string_view::npos ? 0 : slash + 1;
        if (directory.entries[i].isFolder() || !isSaveFileName(name.substr(base))) continue;
        saves.push_back({i, name.substr(0, base)});
    }
    const auto baseName = [&](const ZipSave& save) {
        // Works because folder is the exact start of the entry's name.
        return std::string_view(directory.entries[save.entry].name).substr(save.folder.size());
    };
    // Saves at the top level come first, as an empty folder sorts before any other. Names compare
    // by character code, and entries with equal names keep the directory's order.
    std::stable_sort(saves.begin(), saves.end(), [&](const ZipSave& a, const ZipSave& b) {
        if (a.folder != b.folder) return a.folder < b.folder;
        return baseName(a) < baseName(b);
    });
    return saves;
}

}  // namespace vexmoor::core

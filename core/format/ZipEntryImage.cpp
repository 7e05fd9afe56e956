#include "core/format/ZipEntryImage.h"

#include <array>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/util/CoreError.h"
#include "core/util/Crc32.h"
#include "core/util/NumberText.h"

namespace vexmoor::core {

namespace {

constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;

std::string hex32(std::uint32_t value) {
    std::array<char, 9> text{};
    std::snprintf(text.data(), text.size(), "%08x", value);
    return text.data();
}

std::string bytesText(std::uint64_t bytes) {
    return IntToStr(std::int64_t(bytes)) + (bytes == 1 ? " byte" : " bytes");
}

// Gives the entry's data from its first byte: its compressedSize bytes, fewer only where
// the archive ends before them. Called twice: the save's first two bytes decide where it
// goes (SaveImage::readFrom), and then it is read whole.
using ZipEntryData = std::function<InflateInput()>;

ZipEntryData entryData(const ZipArchiveReader& read, std::uint64_t dataAt, std::uint64_t size) {
    return [&read, dataAt, size] {
        return [&read, at = dataAt, left = size](std::uint8_t* to, std::size_t most) mutable {
            const std::size_t n = read(at, to, std::size_t(std::min<std::uint64_t>(most, left)));
            at += n;
            left -= n;
            return n;
        };
    };
}

// Reads exactly size bytes of a stored entry to `to`; false when its data ends first.
bool readStored(const InflateInput& input, std::uint8_t* to, std::size_t size) {
    for (std::size_t done = 0; done < size;) {
        const std::size_t got = input(to + done, size - done);
        if (got == 0) return false;
        done += got;
    }
    return true;
}

// The entry's data expanded into to[0, entry.size): the reason where it cannot be.
std::string expandInto(const ZipEntry& entry, const ZipEntryData& data, std::uint8_t* to) {
    const std::size_t size = std::size_t(entry.size);
    if (entry.method == kStored) {
        if (!readStored(data(), to, size)) return "its data is cut";
    } else {
        const InflateOutcome outcome = inflate(data(), to, size);
        switch (outcome.end) {
            case InflateEnd::OutputFull:
                return "it expands to more than the " + bytesText(entry.size) +
                       " the archive's directory gives";
            case InflateEnd::Truncated:
                return "its compressed data is cut";
            case InflateEnd::Damaged:
                return "its compressed data is damaged (" +
                       std::string(inflateDamageText(outcome.damage)) + ")";
            case InflateEnd::StreamEnd:
                break;
        }
        if (outcome.size != size)
            return "it expands to " + bytesText(outcome.size) + ", not the " +
                   bytesText(entry.size) + " the archive's directory gives";
        if (outcome.inputUsed != entry.compressedSize)
            return "its compressed data is " + bytesText(outcome.inputUsed) + ", not the " +
                   bytesText(entry.compressedSize) + " the archive's directory gives";
    }
    const std::uint32_t crc = crc32(to, size);
    if (crc != entry.crc)
        return "its bytes do not match the archive's checksum (CRC-32 " + hex32(crc) + ", not " +
               hex32(entry.crc) + ")";
    return {};
}

// The first two bytes of the save, which say whether it is compressed; fewer when it has
// fewer (or its data does not give them: the whole read then says why).
std::size_t firstBytes(const ZipEntry& entry, const ZipEntryData& data,
                       std::array<std::uint8_t, 2>& first) {
    const std::size_t wanted = std::size_t(std::min<std::uint64_t>(entry.size, first.size()));
    if (entry.method == kStored) return readStored(data(), first.data(), wanted) ? wanted : 0;
    return inflate(data(), first.data(), wanted).size;
}

}  // namespace

void readZipEntry(SaveImage& image, std::string_view name, const ZipEntry& entry,
                  const ZipArchiveReader& read, std::int64_t modified) {
    const auto refuse = [name](const std::string& reason) {
        throw CoreError("Cannot load \"" + std::string(name) + "\": " + reason);
    };
    if (entry.encrypted()) refuse("it is encrypted");
    if (entry.method != kStored && entry.method != kDeflated)
        refuse("it is compressed with method " + IntToStr(entry.method) +
               ", not stored or deflated");
    // A size beyond any save is refused before a byte of it is expanded (and SaveImage
    // says so in its own words), as is compressed data larger than any save makes.
    if (entry.size > std::uint64_t(kImageCapacity))
        image.beginRead(name,
                        std::int64_t(std::min<std::uint64_t>(
                            entry.size, std::numeric_limits<std::int64_t>::max())),
                        false);
    if (entry.method == kStored && entry.compressedSize != entry.size)
        refuse("it is stored, but its sizes differ (" + bytesText(entry.compressedSize) + " and " +
               bytesText(entry.size) + ")");
    if (entry.compressedSize > kLargestEntryData)
        refuse("its compressed data (" + bytesText(entry.compressedSize) +
               ") is larger than any save's");

    std::vector<std::uint8_t> header(zipLocalHeaderLength(entry));
    std::uint64_t dataAt = 0;
    try {
        header.resize(read(entry.localHeaderAt, header.data(), header.size()));
        dataAt = zipEntryDataAt(header, entry);
    } catch (const CoreError& e) {
        refuse(e.message());
    }
    const ZipEntryData data = entryData(read, dataAt, entry.compressedSize);

    std::array<std::uint8_t, 2> first{};
    const bool compressed =
        firstBytes(entry, data, first) == 2 && isCompressedHeader(first[0], first[1]);
    image.readFrom(
        name, std::int64_t(entry.size), compressed,
        [&](std::uint8_t* destination) {
            const std::string reason = expandInto(entry, data, destination);
            if (!reason.empty()) refuse(reason);
        },
        modified);
}

}  // namespace vexmoor::core

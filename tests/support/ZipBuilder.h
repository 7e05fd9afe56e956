#pragma once

#include <zlib.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Zip archives for the tests, made in memory: entries stored or deflated by zlib, and the
// faults of hostile archives on demand (sizes and checksums that lie, data of one entry
// shared by others, a zip64 end). Standard library and zlib only, so that the core's tests
// and the program's share it.
namespace vexmoor::testing {

// Deflates data raw (no zlib header), as zip archives hold it.
inline std::string rawDeflate(std::string_view data, int level = Z_DEFAULT_COMPRESSION,
                              int strategy = Z_DEFAULT_STRATEGY) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 9, strategy) != Z_OK)
        throw std::runtime_error("deflateInit2");
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = uInt(data.size());
    std::string out;
    int status = Z_OK;
    while (status == Z_OK) {
        out.resize(out.size() + data.size() / 2 + 4096);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + stream.total_out);
        stream.avail_out = uInt(out.size() - stream.total_out);
        status = deflate(&stream, Z_FINISH);
    }
    deflateEnd(&stream);
    if (status != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(stream.total_out);
    return out;
}

inline std::uint32_t zlibCrc(std::string_view data) {
    return std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.data()), uInt(data.size())));
}

struct ZipItem {
    std::string name;
    std::string data;
    bool deflated = true;
    // Faults: what the headers say instead of the truth, or the bytes stored instead of
    // the data's own.
    std::optional<std::uint64_t> size = {};
    std::optional<std::uint64_t> compressedSize = {};
    std::optional<std::uint32_t> crc = {};
    std::optional<std::string> stored = {};
    std::optional<std::uint16_t> method = {};
    std::uint16_t flags = 0;
    std::optional<std::string> localName = {};
    std::optional<std::uint32_t> unixTime = {};  // an extended timestamp ("UT") extra field
    std::uint16_t dosTime = 0x5A00;              // 11:16:00
    std::uint16_t dosDate = 0x3A8E;              // 2009-04-14
    // Instead of its own local header and data, this entry names those of the entry before.
    bool sharesPrevious = false;
};

class ZipBuilder {
  public:
    ZipBuilder& add(ZipItem item) {
        items_.push_back(std::move(item));
        return *this;
    }
    ZipBuilder& comment(std::string text) {
        comment_ = std::move(text);
        return *this;
    }
    ZipBuilder& zip64() {
        zip64_ = true;
        return *this;
    }
    // Bytes before the first entry (a self-extracting archive's program).
    ZipBuilder& prefix(std::string bytes) {
        prefix_ = std::move(bytes);
        return *this;
    }

    std::string bytes() const {
        std::string out = prefix_;
        std::string central;
        std::uint64_t previousAt = 0;
        for (const ZipItem& item : items_) {
            const std::string data = item.stored     ? *item.stored
                                     : item.deflated ? rawDeflate(item.data)
                                                     : item.data;
            const std::uint16_t method = item.method ? *item.method : item.deflated ? 8 : 0;
            const std::uint32_t crc = item.crc ? *item.crc : zlibCrc(item.data);
            const std::uint64_t size = item.size ? *item.size : item.data.size();
            const std::uint64_t compressed =
                item.compressedSize ? *item.compressedSize : data.size();
            std::string extra;
            if (item.unixTime) {
                put16(extra, 0x5455);
                put16(extra, 5);
                extra += '\x01';
                put32(extra, *item.unixTime);
            }
            const std::uint64_t at = item.sharesPrevious ? previousAt : out.size();
            if (!item.sharesPrevious) {
                const std::string& localName = item.localName ? *item.localName : item.name;
                put32(out, 0x04034b50);
                put16(out, 20);
                put16(out, item.flags);
                put16(out, method);
                put16(out, item.dosTime);
                put16(out, item.dosDate);
                put32(out, crc);
                put32(out, zip64_ ? 0xFFFFFFFF : std::uint32_t(compressed));
                put32(out, zip64_ ? 0xFFFFFFFF : std::uint32_t(size));
                put16(out, std::uint16_t(localName.size()));
                put16(out, 0);
                out += localName;
                out += data;
                previousAt = at;
            }
            std::string centralExtra = extra;
            if (zip64_) {
                put16(centralExtra, 0x0001);
                put16(centralExtra, 24);
                put64(centralExtra, size);
                put64(centralExtra, compressed);
                put64(centralExtra, at);
            }
            put32(central, 0x02014b50);
            put16(central, 0x031E);  // made by Unix, 3.0
            put16(central, zip64_ ? 45 : 20);
            put16(central, item.flags);
            put16(central, method);
            put16(central, item.dosTime);
            put16(central, item.dosDate);
            put32(central, crc);
            put32(central, zip64_ ? 0xFFFFFFFF : std::uint32_t(compressed));
            put32(central, zip64_ ? 0xFFFFFFFF : std::uint32_t(size));
            put16(central, std::uint16_t(item.name.size()));
            put16(central, std::uint16_t(centralExtra.size()));
            put16(central, 0);  // comment
            put16(central, 0);  // disk
            put16(central, 0);  // internal attributes
            put32(central, 0);  // external attributes
            put32(central, zip64_ ? 0xFFFFFFFF : std::uint32_t(at));
            central += item.name;
            central += centralExtra;
        }
        const std::uint64_t centralAt = out.size();
        out += central;
        if (zip64_) {
            const std::uint64_t recordAt = out.size();
            put32(out, 0x06064b50);
            put64(out, 44);
            put16(out, 45);
            put16(out, 45);
            put32(out, 0);
            put32(out, 0);
            put64(out, items_.size());
            put64(out, items_.size());
            put64(out, central.size());
            put64(out, centralAt);
            put32(out, 0x07064b50);
            put32(out, 0);
            put64(out, recordAt);
            put32(out, 1);
        }
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        put16(out, zip64_ ? 0xFFFF : std::uint16_t(items_.size()));
        put16(out, zip64_ ? 0xFFFF : std::uint16_t(items_.size()));
        put32(out, zip64_ ? 0xFFFFFFFF : std::uint32_t(central.size()));
        put32(out, zip64_ ? 0xFFFFFFFF : std::uint32_t(centralAt));
        put16(out, std::uint16_t(comment_.size()));
        out += comment_;
        return out;
    }

  private:
    static void put16(std::string& out, std::uint32_t value) {
        out += char(value & 0xFF);
        out += char(value >> 8 & 0xFF);
    }
    static void put32(std::string& out, std::uint32_t value) {
        put16(out, value & 0xFFFF);
        put16(out, value >> 16);
    }
    static void put64(std::string& out, std::uint64_t value) {
        put32(out, std::uint32_t(value));
        put32(out, std::uint32_t(value >> 32));
    }

    std::vector<ZipItem> items_;
    std::string comment_;
    std::string prefix_;
    bool zip64_ = false;
};

}  // namespace vexmoor::testing

#include "web/engine/ArchiveEntry.h"

#include <charconv>
#include <ctime>
#include <vector>

#include "core/util/CoreError.h"
#include "core/util/Utf8Text.h"

namespace vexmoor::web {

namespace {

constexpr std::string_view kTokenFormat = "zip1";
constexpr char kHexDigits[] = "0123456789abcdef";

void addNumber(std::string& token, std::uint64_t value) {
    char digits[17];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, 16).ptr;
    token += '.';
    token.append(digits, end);
}

std::uint64_t numberOf(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw core::CoreError("not an entry of an archive the engine listed");
    return value;
}

std::vector<std::string_view> fieldsOf(std::string_view token) {
    std::vector<std::string_view> fields;
    for (std::size_t at = 0;;) {
        const std::size_t dot = token.find('.', at);
        fields.push_back(token.substr(at, dot - at));
        if (dot == std::string_view::npos) return fields;
        at = dot + 1;
    }
}

std::string nameOfHex(std::string_view hex) {
    if (hex.size() % 2 != 0) throw core::CoreError("not an entry of an archive the engine listed");
    std::string name;
    for (std::size_t i = 0; i < hex.size(); i += 2)
        name += char(numberOf(hex.substr(i, 2)));
    return name;
}

constexpr bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string archiveEntryToken(const core::ZipEntry& entry, std::int64_t modified) {
    std::string token(kTokenFormat);
    for (const std::uint64_t value :
         {std::uint64_t(entry.method), std::uint64_t(entry.flags), std::uint64_t(entry.crc),
          entry.compressedSize, entry.size, entry.localHeaderAt, entry.dataLimit,
          std::uint64_t(entry.sharesHeader), std::uint64_t(modified)})
        addNumber(token, value);
    token += '.';
    for (const char c : entry.name) {
        token += kHexDigits[std::uint8_t(c) >> 4];
        token += kHexDigits[std::uint8_t(c) & 0xF];
    }
    return token;
}

ArchiveEntry archiveEntryOfToken(std::string_view token) {
    const std::vector<std::string_view> fields = fieldsOf(token);
    if (fields.size() != 11 || fields[0] != kTokenFormat)
        throw core::CoreError("not an entry of an archive the engine listed");
    ArchiveEntry listed;
    core::ZipEntry& entry = listed.entry;
    const auto field = [&](std::size_t i, std::uint64_t largest) {
        const std::uint64_t value = numberOf(fields[i]);
        if (value > largest) throw core::CoreError("not an entry of an archive the engine listed");
        return value;
    };
    entry.method = std::uint16_t(field(1, 0xFFFF));
    entry.flags = std::uint16_t(field(2, 0xFFFF));
    entry.crc = std::uint32_t(field(3, 0xFFFFFFFF));
    entry.compressedSize = field(4, UINT64_MAX);
    entry.size = field(5, UINT64_MAX);
    entry.localHeaderAt = field(6, UINT64_MAX);
    entry.dataLimit = field(7, UINT64_MAX);
    entry.sharesHeader = field(8, 1) != 0;
    listed.modified = std::int64_t(field(9, UINT64_MAX));
    entry.name = nameOfHex(fields[10]);
    return listed;
}

std::int64_t entryTime(const core::ZipEntry& entry, std::int64_t archiveSeconds) {
    if (entry.modified) return *entry.modified;
    const core::DosTime& t = entry.dosTime;
    if (t.month < 1 || t.month > 12 || t.day < 1 || t.day > daysInMonth(t.year, t.month) ||
        t.hour > 23 || t.minute > 59 || t.second > 59)
        return archiveSeconds;
    std::tm local{};
    local.tm_year = t.year - 1900;
    local.tm_mon = t.month - 1;
    local.tm_mday = t.day;
    local.tm_hour = t.hour;
    local.tm_min = t.minute;
    local.tm_sec = t.second;
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // mktime moves a time the clock skipped to one it showed; such a time is none.
    std::tm back{};
    if (seconds == std::time_t(-1) || !localtime_r(&seconds, &back) || back.tm_hour != t.hour ||
        back.tm_min != t.minute || back.tm_mday != t.day)
        return archiveSeconds;
    return std::int64_t(seconds);
}

std::string shownName(std::string_view bytes) {
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();) {
        const int length = core::utf8SequenceLength(bytes, at);
        if (length == 0) {
            shown += "\xEF\xBF\xBD";
            ++at;
        } else {
            shown.append(bytes.substr(at, std::size_t(length)));
            at += std::size_t(length);
        }
    }
    return shown;
}

}  // namespace vexmoor::web

#include "core/tests/StatisticsModel.h"

#include <cfenv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace vexmoor::testkit {

namespace {

using core::SaveEnd;
using core::SaveFacts;
using core::TurnCalendar;

// The image, read byte by byte: zero at and beyond its end.
struct Bytes {
    const std::uint8_t* data;
    std::int64_t size;

    std::uint8_t at(std::int64_t i) const { return i >= 0 && i < size ? data[i] : 0; }
    std::int32_t int32(std::int64_t i) const {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = v << 8 | at(i + k);
        return std::int32_t(v);
    }
    // A field that must lie wholly inside the image.
    std::optional<std::int32_t> field(std::int64_t i) const {
        if (i < 0 || i + 4 > size) return std::nullopt;
        return int32(i);
    }
    bool text(std::int64_t i, const char* t) const {
        const std::int64_t n = std::int64_t(std::strlen(t));
        if (i < 0 || i + n > size) return false;
        for (std::int64_t k = 0; k < n; ++k)
            if (at(i + k) != std::uint8_t(t[k])) return false;
        return true;
    }
    // The first position at or after from where the tag lies wholly inside the image; -1.
    std::int64_t find(const char* tag, std::int64_t from) const {
        for (std::int64_t p = from; p + std::int64_t(std::strlen(tag)) <= size; ++p)
            if (text(p, tag)) return p;
        return -1;
    }
};

// --- The calendar --------------------------------------------------------------------------

struct Scale {
    std::int32_t unit = 0;
    std::int32_t start = -4000;
    std::int32_t turns[7] = {25, 25, 40, 50, 100, 100, 100};
    std::int32_t units[7] = {50, 40, 25, 20, 10, 5, 2};

    bool standard() const {
        const Scale s;
        if (unit != s.unit || start != s.start) return false;
        for (int i = 0; i < 7; ++i)
            if (turns[i] != s.turns[i] || units[i] != s.units[i]) return false;
        return true;
    }
};

struct Version {
    std::int32_t major = 0;
    std::int32_t minor = 0;  // 0 where none is stored
};

// The header: the version, and where the "BIC " block lies.
bool readHeader(const Bytes& b, Version& version, std::int64_t& block) {
    if (!b.text(0, "CIV3")) return false;
    const std::optional<std::int32_t> major = b.field(6);
    if (!major) return false;
    if (!((*major >= 14 && *major <= 18) || *major == 24)) return false;
    version.major = *major;
    if (*major < 17) {
        block = 10;
        return true;
    }
    const std::optional<std::int32_t> minor = b.field(10);
    if (!minor || *minor < 0 || *minor > 99) return false;
    version.minor = *minor;
    block = *minor < 7 ? 14 : 30;
    return true;
}

// The rules' time scale, from the first GAME section of the rules that has one whole.
std::optional<Scale> readScale(const Bytes& b, std::int64_t begin, std::int64_t end) {
    if (!b.text(begin, "BICX") && !b.text(begin, "BICQ")) return std::nullopt;
    for (std::int64_t tag = begin; tag + 4 <= end; ++tag) {
        if (!b.text(tag, "GAME")) continue;
        const std::optional<std::int32_t> count = b.field(tag + 4);
        const std::optional<std::int32_t> length = b.field(tag + 8);
        if (!count || *count < 1 || !length || *length < 0) continue;
        const std::int64_t recordEnd = tag + 12 + *length;
        if (recordEnd > end) continue;
        if (recordEnd != end && !b.text(recordEnd, "LEAD")) continue;
        const std::optional<std::int32_t> playable = b.field(tag + 12 + 8);
        if (!playable || *playable < 0 || *playable > 1024) continue;
        const std::int64_t fields = tag + 12 + 12 + 4 * std::int64_t(*playable);
        if (fields + 104 > recordEnd) continue;
        Scale scale;
        scale.unit = b.int32(fields + 24);
        if (scale.unit < 0 || scale.unit > 2) continue;
        scale.start = b.int32(fields + 36);
        bool valid = true;
        for (int i = 0; i < 7; ++i) {
            scale.turns[i] = b.int32(fields + 48 + 4 * i);
            scale.units[i] = b.int32(fields + 76 + 4 * i);
            valid = valid && scale.turns[i] >= 0 && scale.units[i] >= 0;
        }
        if (valid) return scale;
    }
    return std::nullopt;
}

// The standard calendar's table, segment by segment.
std::int64_t standardYear(std::int64_t t) {
    if (t <= 25) return 50 * t - 4000;
    if (t <= 50) return -2750 + 40 * (t - 25);
    if (t <= 90) return -1750 + 25 * (t - 50);
    if (t <= 140) return -750 + 20 * (t - 90);
    if (t <= 240) return 250 + 10 * (t - 140);
    if (t <= 340) return 1250 + 5 * (t - 240);
    if (t <= 440) return 1750 + 2 * (t - 340);
    return 1950 + (t - 440);
}

std::int64_t scaleYear(const Scale& scale, std::int64_t turn) {
    std::int64_t year = scale.start;
    std::int64_t left = turn;
    for (int i = 0; i < 7; ++i) {
        const std::int64_t here = left < scale.turns[i] ? left : scale.turns[i];
        year += here * scale.units[i];
        left -= here;
    }
    year += left;
    return year == 0 ? 1 : year;
}

void modelCalendar(const Bytes& b, std::int64_t game, SaveFacts& facts) {
    Scale scale;
    std::int32_t lastTurn = 540;
    Version version;
    std::int64_t block = 0;
    if (readHeader(b, version, block)) {
        const std::optional<std::int32_t> blockLength = b.field(block + 4);
        const std::optional<std::int32_t> rulesLength = b.field(block + 8);
        if (b.text(block, "BIC ") && blockLength && rulesLength && *blockLength >= 4 &&
            *rulesLength >= 8) {
            const std::int64_t begin = block + 8 + *blockLength;
            const std::int64_t end = begin + *rulesLength;
            if (begin >= 0 && end <= b.size && b.text(begin, "BIC") && b.text(begin + 4, "VER#"))
                if (const std::optional<Scale> own = readScale(b, begin, end)) scale = *own;
        }
        const bool holdsLimit = version.major > 18 || (version.major == 18 && version.minor >= 6);
        const std::optional<std::int32_t> length = b.field(game + 4);
        if (holdsLimit && length && 604 <= 8 + std::int64_t(*length)) {
            const std::optional<std::int32_t> limit = b.field(game + 600);
            if (limit && *limit > 540) lastTurn = *limit;
        }
    }
    const bool own = !scale.standard() || lastTurn != 540;
    const std::int32_t t = facts.turnAsRead;
    if (t < 0 || t > lastTurn) {
        facts.turn = 0;
        facts.calendar = own ? TurnCalendar::BeyondScenario : TurnCalendar::BeyondStandard;
    } else {
        facts.turn = t;
        facts.calendar =
            scale.standard() && t <= 540 ? TurnCalendar::Standard : TurnCalendar::Scenario;
    }
    facts.year.reset();
    if (scale.unit != 0) return;
    const std::int64_t year = scale.standard() && facts.turn <= 540 ? standardYear(facts.turn)
                                                                    : scaleYear(scale, facts.turn);
    if (year >= INT32_MIN && year <= INT32_MAX) facts.year = std::int32_t(year);
}

// --- The RPLS section ----------------------------------------------------------------------

struct List {
    bool opened = false;
    bool runsToEnd = false;
    bool whole = false;
    std::int64_t turnRecords = 0;
    std::int64_t end = 0;
};

List readList(const Bytes& b, std::int64_t tag) {
    List list;
    const std::optional<std::int32_t> count = b.field(tag + 4);
    std::int64_t at = tag + 8;
    for (;;) {
        if (at + 4 > b.size) {
            list.runsToEnd = true;
            list.end = b.size;
            return list;
        }
        if (!b.text(at, "RPL")) break;
        const std::uint8_t type = b.at(at + 3);
        std::int64_t next;
        if (type == 'T') {
            next = at + 17;
            ++list.turnRecords;
        } else if (type == 'E') {
            next = b.size + 1;  // no zero byte ends the text
            for (std::int64_t i = at + 18; i < b.size; ++i)
                if (b.at(i) == 0) {
                    next = i + 1;
                    break;
                }
        } else {
            break;
        }
        if (next > b.size) {
            list.runsToEnd = true;
            list.end = b.size;
            return list;
        }
        list.opened = true;
        at = next;
    }
    list.end = at;
    list.whole = count && *count >= 1 && list.turnRecords == *count;
    return list;
}

bool trailerIn(const Bytes& b, std::int64_t from, std::int64_t until) {
    if (!b.text(from,
                "\x22"
                "C3X") ||
        !b.text(until - 4,
                "\x22"
                "C3X"))
        return false;
    const std::optional<std::int32_t> length = b.field(until - 8);
    return length && *length > 0 && until - from == std::int64_t(*length) + 12;
}

SaveEnd endAfter(const Bytes& b, std::int64_t listEnd) {
    if (listEnd + 12 > b.size) return SaveEnd::Missing;
    if (b.int32(listEnd) != 0 || !b.text(listEnd + 4, "PEER")) return SaveEnd::Missing;
    const std::int32_t peer = b.int32(listEnd + 8);
    if (peer < 0) return SaveEnd::Missing;
    const std::int64_t end = listEnd + 12 + peer;
    if (end > b.size) return SaveEnd::Missing;
    if (end == b.size || trailerIn(b, end, b.size)) return SaveEnd::Whole;
    const char* mark =
        "\x22"
        "C3X";
    for (std::int64_t k = 0; k < 4 && end + k < b.size; ++k)
        if (b.at(end + k) != std::uint8_t(mark[k])) return SaveEnd::BytesAfter;
    for (std::int64_t m = end + 8; m + 4 <= b.size; ++m)
        if (b.text(m, mark) && trailerIn(b, end, m + 4)) return SaveEnd::BytesAfter;
    return SaveEnd::Missing;
}

int levelOf(const List& list, SaveEnd end) {
    if (list.whole) return end == SaveEnd::Whole ? 4 : 3;
    if (list.runsToEnd) return 2;
    return list.opened ? 1 : 0;
}

}  // namespace

core::SaveFacts modelStatistics(const std::uint8_t* data, std::int32_t size) {
    const Bytes b{data, size < 0 ? 0 : size};
    SaveFacts facts;

    std::int64_t game = 0;
    for (const std::int32_t value : {848, 300, 798}) {
        std::int64_t p = b.find("GAME", 0);
        while (p >= 0 && b.int32(p + 4) != value)
            p = b.find("GAME", p + 1);
        if (p > 0) {
            game = p;
            break;
        }
    }
    if (game > 0) {
        facts.gameRecord = true;
        facts.gameRecordAt = std::int32_t(game);
        facts.turnAsRead = b.int32(game + 64);
        facts.playSeconds = b.int32(game + 604) / 1000;
        facts.edited = b.at(game + 19) == 0x40;
        modelCalendar(b, game, facts);
    }

    std::int64_t turnRecords = 0;
    const std::int64_t first = b.find("RPLS", 0);
    if (first > 0) {
        struct Span {
            std::int64_t from, until;
        };
        std::vector<Span> records;
        int bestLevel = -1;
        std::int64_t bestTurns = 0;
        std::int64_t walkEnd = 0;
        for (std::int64_t tag = first; tag >= 0; tag = b.find("RPLS", tag + 1)) {
            bool inside = false;
            for (const Span& span : records)
                inside = inside || (tag >= span.from && tag < span.until);
            if (inside) continue;
            const List list = readList(b, tag);
            const SaveEnd end = list.whole ? endAfter(b, list.end) : SaveEnd::Missing;
            const int level = levelOf(list, end);
            if (level > bestLevel || (level == bestLevel && list.turnRecords > bestTurns)) {
                bestLevel = level;
                bestTurns = list.turnRecords;
                facts.reloadSectionAt = std::int32_t(tag);
                facts.reloadListWhole = list.whole;
                facts.saveEnd = end;
                facts.reloadSection = true;
                walkEnd = list.whole ? list.end : b.size;
            }
            if (list.opened) records.push_back({tag + 8, list.end});
        }
        for (std::int64_t i = facts.reloadSectionAt + 11; i < walkEnd; i += 17) {
            if (b.at(i) == 'E') break;
            if (b.at(i) == 'T') ++turnRecords;
        }
    }
    facts.reloads = std::int32_t(turnRecords - 1);
    facts.sessionSeconds = facts.playSeconds / (facts.reloads < 1 ? 1 : facts.reloads);
    const long double x = facts.turn > 0 ? (long double)facts.reloads * 100 / facts.turn : 0.0L;
    std::fesetround(FE_TONEAREST);
    facts.reloadPercent = std::nearbyint(x * 10) / 10;
    return facts;
}

}  // namespace vexmoor::testkit

#include "core/format/SaveFacts.h"

#include <array>

#include "core/format/BoundedImage.h"
#include "core/format/GameRecord.h"
#include "core/format/ReloadList.h"
#include "core/format/TagSearch.h"
#include "core/util/LittleEndian.h"
#include "core/util/NumberText.h"

namespace vexmoor::core {

namespace {

// Offsets within the GAME record, counted from the first byte of its tag.
constexpr std::int32_t kEditedMarkOffset = 19;
constexpr std::int32_t kTurnOffset = 64;
constexpr std::int32_t kPlayTimeOffset = 604;
constexpr std::uint8_t kEditedMark = 0x40;  // '@', left by the C3MT save editor

// The RPLS section: one 17-byte record per session, its type byte at 11 + 17 k.
constexpr std::int32_t kFirstTypeOffset = 11;
constexpr std::int32_t kRecordLength = 17;
constexpr std::uint8_t kTurnRecord = 'T';
constexpr std::uint8_t kEndRecord = 'E';

// An image and the rule that its bytes at and beyond the end read as zero, however far.
struct Image {
    const std::uint8_t* data;
    std::int32_t size;

    std::uint8_t byteAt(std::int64_t position) const {
        return position < size ? data[position] : 0;
    }
    std::int32_t int32At(std::int64_t position) const {
        std::uint8_t bytes[4];
        for (int i = 0; i < 4; ++i)
            bytes[i] = byteAt(position + i);
        return std::int32_t(loadLittle32(bytes));
    }
};

}  // namespace

SaveFacts analyseSave(const std::uint8_t* data, std::int32_t size) {
    const Image image{data, size};
    // One pass finds the GAME record and the first RPLS tag; each result is what its own
    // search from position 0 would give.
    static constexpr std::array<TagQuery, 4> kQueries{{kGameRecordQueries[0],
                                                       kGameRecordQueries[1],
                                                       kGameRecordQueries[2],
                                                       {"RPLS", std::nullopt}}};
    std::array<std::int32_t, 4> found{};
    FindTags(data, size, kQueries, found, 0);
    const std::int32_t game = chooseGameRecord(std::span(found).first<3>());
    const std::int32_t rpls = found[3];

    SaveFacts facts;
    if (game > 0) {
        facts.gameRecord = true;
        facts.gameRecordAt = game;
        facts.turnAsRead = image.int32At(std::int64_t(game) + kTurnOffset);
        facts.playSeconds = image.int32At(std::int64_t(game) + kPlayTimeOffset) / 1000;
        // The save's own calendar: its rules' time scale and its turn limit.
        const TurnYear turn =
            turnYear(readSaveCalendar(BoundedImage(data, size), game), facts.turnAsRead);
        facts.turn = turn.turn;
        facts.year = turn.year;
        facts.calendar = turn.calendar;
        facts.edited = image.byteAt(std::int64_t(game) + kEditedMarkOffset) == kEditedMark;
    }

    // The section the game wrote, which a city named "RPLS" before it does not hide. Its
    // type letters are read in steps of 17 bytes up to the first event record, and no
    // further than the end of a whole list: a list of turn records alone (a game's first
    // save) is followed by the end of the save, whose bytes are no records.
    const ReloadSection section = findReloadSection(data, size, rpls);
    std::int32_t turnRecords = 0;
    facts.reloadSection = section.at > 0;
    if (facts.reloadSection) {
        facts.reloadSectionAt = section.at;
        facts.reloadListWhole = section.listWhole;
        facts.saveEnd = section.end;
        const std::int64_t end = section.listWhole ? section.listEnd : size;
        for (std::int64_t i = std::int64_t(section.at) + kFirstTypeOffset; i < end;
             i += kRecordLength) {
            const std::uint8_t type = data[i];
            if (type == kEndRecord) break;
            if (type == kTurnRecord) ++turnRecords;
        }
    }
    facts.reloads = turnRecords - 1;
    facts.sessionSeconds = sessionSecondsOf(facts.playSeconds, facts.reloads);
    facts.reloadPercent = reloadPercentOf(facts.reloads, facts.turn);
    return facts;
}

std::int32_t sessionSecondsOf(std::int32_t playSeconds, std::int32_t reloads) {
    return playSeconds / (reloads < 1 ? 1 : reloads);
}

long double reloadPercentOf(std::int32_t reloads, std::int32_t turn) {
    // Never beyond 2^63: at most 2^31 reloads, times 1000.
    const long double perHundred = turn > 0 ? (long double)reloads * 100 / turn : 0.0L;
    return (long double)roundHalfEven(perHundred * 10) / 10;
}

std::string yearText(const SaveFacts& facts) {
    return facts.year ? IntToStr(*facts.year) : std::string();
}

std::optional<Wording> yearNote(const SaveFacts& facts) {
    if (!facts.gameRecord || !facts.year) return std::nullopt;
    if (facts.calendar == TurnCalendar::BeyondStandard) return kBeyondCalendarNote;
    if (facts.calendar == TurnCalendar::BeyondScenario) return kBeyondSaveCalendarNote;
    return std::nullopt;
}

}  // namespace vexmoor::core

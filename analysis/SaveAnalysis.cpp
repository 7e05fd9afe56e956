#include "SaveAnalysis.h"

#include <array>

#include "NumberText.h"
#include "SaveImage.h"
#include "TagSearch.h"

namespace vexmoor {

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

constexpr std::int32_t kLastTurn = 540;

// Bytes at and beyond the end of the image read as zero, also past the buffer's end.
std::uint8_t byteAt(const SaveImage& image, std::int64_t position) {
    return position < image.dataSize() ? image.dataBuf()[position] : 0;
}

std::int32_t int32At(const SaveImage& image, std::int64_t position) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= std::uint32_t(byteAt(image, position + i)) << (8 * i);
    return std::int32_t(value);
}

}  // namespace

std::int32_t yearOfTurn(std::int32_t turn) {
    struct Segment {
        std::int32_t firstTurn, yearBefore, yearsPerTurn;
    };
    // Each segment starts one turn after the previous one ends; yearBefore is the year of
    // the turn before its first.
    static constexpr std::array<Segment, 8> kCalendar{{{0, -4000, 50},
                                                       {26, -2750, 40},
                                                       {51, -1750, 25},
                                                       {91, -750, 20},
                                                       {141, 250, 10},
                                                       {241, 1250, 5},
                                                       {341, 1750, 2},
                                                       {441, 1950, 1}}};
    if (turn <= 25) return 50 * turn - 4000;
    for (std::size_t i = kCalendar.size(); i-- > 1;) {
        const Segment& s = kCalendar[i];
        if (turn >= s.firstTurn) return s.yearBefore + s.yearsPerTurn * (turn - (s.firstTurn - 1));
    }
    return 0;  // not reached
}

void SaveAnalysis::SaveAnalyse() {
    // One pass finds the GAME record (848 wins over an earlier 300, 300 over 798) and the
    // RPLS section; each result is what its own search from position 0 would give.
    static constexpr std::array<TagQuery, 4> kQueries{
        {{"GAME", 848}, {"GAME", 300}, {"GAME", 798}, {"RPLS", std::nullopt}}};
    std::array<std::int32_t, 4> found{};
    FindTags(image_, kQueries, found, 0);
    const std::int32_t game = found[0] > 0 ? found[0] : found[1] > 0 ? found[1] : found[2];
    const std::int32_t rpls = found[3];

    found_ = Found{};
    if (game > 0) {
        const std::int32_t turnRead = int32At(image_, std::int64_t(game) + kTurnOffset);
        found_ = Found{true, turnRead};
        stats_.turn = turnRead;
        view_.setText(EditField::Edit1, IntToStr(turnRead));
        stats_.playSeconds = int32At(image_, std::int64_t(game) + kPlayTimeOffset) / 1000;
        view_.setText(EditField::Edit2, timeText(stats_.playSeconds));
        if (stats_.turn < 0 || stats_.turn > kLastTurn) stats_.turn = 0;
        stats_.year = yearOfTurn(stats_.turn);
        view_.setText(EditField::Edit5, IntToStr(stats_.year));
        // Ticking the box re-evaluates the reloads at once; an error there ends the analysis.
        if (byteAt(image_, std::int64_t(game) + kEditedMarkOffset) == kEditedMark)
            view_.setChecked(true);
    } else {
        // No GAME record: the previous save's turn, time and year must not stay on show.
        view_.setText(EditField::Edit1, QString());
        view_.setText(EditField::Edit2, QString());
        view_.setText(EditField::Edit5, QString());
    }

    std::int32_t turnRecords = 0;
    if (rpls > 0) {
        for (std::int64_t i = std::int64_t(rpls) + kFirstTypeOffset; i < image_.dataSize();
             i += kRecordLength) {
            const std::uint8_t type = image_.dataBuf()[i];
            if (type == kEndRecord) break;
            if (type == kTurnRecord) ++turnRecords;
        }
    }
    stats_.reloads = turnRecords - 1;
    view_.setText(EditField::Edit3, IntToStr(stats_.reloads));

    const std::int32_t divisor = stats_.reloads < 1 ? 1 : stats_.reloads;
    stats_.sessionSeconds = stats_.playSeconds / divisor;
    view_.setText(EditField::Edit4, timeText(stats_.sessionSeconds));

    const long double perHundred =
        stats_.turn > 0 ? (long double)stats_.reloads * 100 / stats_.turn : 0.0L;
    stats_.reloadPercent = (long double)roundHalfEven(perHundred * 10) / 10;
    view_.setText(EditField::Edit9, FloatToStr(stats_.reloadPercent, regional_.decimalSeparator));

    RControl();
}

void SaveAnalysis::RControl() {
    // The texts are converted in this order; the first one rejected ends the run.
    const std::int32_t days = StrToInt(view_.text(EditField::Edit6));
    const long double sessionsPerDay =
        StrToFloat(view_.text(EditField::Edit7), regional_.decimalSeparator);
    std::int32_t minSessionMinutes = StrToInt(view_.text(EditField::Edit8));

    const long double maxSessions = checkedMultiply(days, sessionsPerDay);
    if (minSessionMinutes < 1) minSessionMinutes = 1;
    // Sessions of the least length that fit into the playing time.
    long double allowedReloads =
        checkedDivide(stats_.playSeconds, checkedMultiply(minSessionMinutes, 60));
    if (maxSessions < allowedReloads) allowedReloads = maxSessions;
    if (stats_.playSeconds == 0)
        allowedReloads = maxSessions;
    else if (allowedReloads == 0)
        allowedReloads = 1;

    std::int64_t maxReloads = roundHalfEven(allowedReloads);
    if (maxReloads == 0) maxReloads = 1;
    view_.setText(EditField::Edit10, IntToStr(maxReloads));

    // The thresholds come from the allowance before rounding.
    const long double reloads = stats_.reloads;
    LightColor light = LightColor::Red;
    if (reloads < checkedDivide(checkedMultiply(allowedReloads, 75), 100))
        light = LightColor::Green;
    else if (reloads < checkedDivide(checkedMultiply(allowedReloads, 125), 100))
        light = LightColor::Yellow;
    if (stats_.reloads == 0 || stats_.reloads == 1) light = LightColor::Green;
    if (view_.isChecked()) light = LightColor::Red;  // an edited save is never trusted

    view_.setLight(light);
    verdict_ = Verdict{maxReloads, light};
}

}  // namespace vexmoor

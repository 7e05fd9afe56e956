#include "core/SaveSeries.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

#include "core/CompetitionProfile.h"
#include "core/CoreError.h"
#include "core/NumberText.h"
#include "core/SaveFingerprint.h"

namespace vexmoor::core {

namespace {

// Where a row stands in the game's order: played saves by turn and playing time, then
// loaded saves without a GAME record, then saves that could not be loaded.
int rank(const ReportRow& row) {
    if (!row.loadError.empty()) return 2;
    return row.facts.gameRecord ? 0 : 1;
}

bool played(const ReportRow& row) {
    return rank(row) == 0;
}

// Whether x comes before y in the game's order.
bool comesBefore(const ReportRow& x, const ReportRow& y) {
    if (rank(x) != rank(y)) return rank(x) < rank(y);
    if (!played(x)) return false;
    if (x.facts.turnAsRead != y.facts.turnAsRead) return x.facts.turnAsRead < y.facts.turnAsRead;
    return x.facts.playSeconds < y.facts.playSeconds;
}

// The game's order as positions into rows; equal saves keep the order given.
std::vector<std::size_t> gameOrder(const std::vector<ReportRow>& rows) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return comesBefore(rows[a], rows[b]); });
    return order;
}

std::string shownTime(std::int32_t seconds) {
    std::string text = timeText(seconds);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// One value of the game's identity as text, none where the save does not hold it.
using IdentityText = std::function<std::optional<std::string>(const ReportRow&)>;

std::optional<std::string> versionOf(const ReportRow& row) {
    if (!row.identity.version) return std::nullopt;
    return saveVersionText(*row.identity.version);
}

std::optional<std::string> difficultyOf(const ReportRow& row) {
    if (row.identity.difficultyName) return std::string(row.identity.difficultyName->view());
    if (row.identity.difficulty) return "level " + IntToStr(*row.identity.difficulty);
    return std::nullopt;
}

std::optional<std::string> mapSizeOf(const ReportRow& row) {
    const SaveIdentity& identity = row.identity;
    std::string text;
    if (identity.worldSizeName)
        text = std::string(identity.worldSizeName->view());
    else if (identity.worldSize)
        text = "size " + IntToStr(*identity.worldSize);
    if (identity.mapWidth && identity.mapHeight)
        text += (text.empty() ? "" : " ") + IntToStr(*identity.mapWidth) + 'x' +
                IntToStr(*identity.mapHeight);
    if (text.empty()) return std::nullopt;
    return text;
}

std::optional<std::string> fingerprintOf(const ReportRow& row) {
    if (!row.identity.fingerprint) return std::nullopt;
    return fingerprintText(*row.identity.fingerprint);
}

std::optional<std::string> seedOf(const ReportRow& row) {
    if (!row.identity.worldSeed) return std::nullopt;
    return IntToStr(*row.identity.worldSeed);
}

// The reference of one identity value: the first save in the game's order that holds it.
std::optional<std::string> firstKnown(const std::vector<const ReportRow*>& ordered,
                                      const IdentityText& text) {
    for (const ReportRow* row : ordered)
        if (row->loadError.empty())
            if (std::optional<std::string> value = text(*row)) return value;
    return std::nullopt;
}

std::optional<std::uint32_t> firstRules(const std::vector<const ReportRow*>& ordered) {
    for (const ReportRow* row : ordered)
        if (row->loadError.empty() && row->identity.rules) return row->identity.rules;
    return std::nullopt;
}

// "rules regicide on, elimination off", or nothing. Only the named flags count: the word's
// top byte is where the C3MT editor leaves its mark, which is a tool mark, not a rule.
std::optional<std::string> rulesChange(std::uint32_t now, std::uint32_t first) {
    std::string text;
    for (const RuleFlag& flag : kRuleFlags) {
        if (((now ^ first) & flag.mask) == 0) continue;
        text += (text.empty() ? "rules " : ", ") + std::string(flag.name) +
                ((now & flag.mask) ? " on" : " off");
    }
    if (text.empty()) return std::nullopt;
    return text;
}

// What the game's first save says it is, for the checks of every later save.
struct Reference {
    std::optional<std::string> fingerprint, seed, version, difficulty, mapSize;
    std::optional<std::uint32_t> rules;
};

Reference referenceOf(const std::vector<const ReportRow*>& ordered) {
    return {firstKnown(ordered, fingerprintOf), firstKnown(ordered, seedOf),
            firstKnown(ordered, versionOf),     firstKnown(ordered, difficultyOf),
            firstKnown(ordered, mapSizeOf),     firstRules(ordered)};
}

// Which values of the game's identity a row holds, one bit per member of Reference.
std::bitset<6> identityHeld(const ReportRow& row) {
    const Reference own = referenceOf({&row});
    std::bitset<6> held;
    held[0] = own.fingerprint.has_value();
    held[1] = own.seed.has_value();
    held[2] = own.version.has_value();
    held[3] = own.difficulty.has_value();
    held[4] = own.mapSize.has_value();
    held[5] = own.rules.has_value();
    return held;
}

// "what X, not Y" when the save holds a value that differs from the reference's.
std::optional<std::string> differs(std::string_view what, const std::optional<std::string>& now,
                                   const std::optional<std::string>& first) {
    if (!now || !first || *now == *first) return std::nullopt;
    return std::string(what) + ' ' + *now + ", not " + *first;
}

std::vector<ContinuityFlag> flagsOf(const ReportRow& row, const ReportRow* previous,
                                    const Reference& reference) {
    std::vector<ContinuityFlag> flags;
    const auto flag = [&](Continuity kind, std::string reason) {
        flags.push_back({kind, std::move(reason)});
    };
    if (!row.loadError.empty()) {
        flag(Continuity::NotWhole, "not loaded");
        return flags;
    }

    if (auto reason = differs("fingerprint", fingerprintOf(row), reference.fingerprint))
        flag(Continuity::OtherGame, std::move(*reason));
    else if (auto seedReason = differs("seed", seedOf(row), reference.seed))
        flag(Continuity::OtherGame, std::move(*seedReason));

    const bool bothPlayed = previous && played(row) && played(*previous);
    if (bothPlayed) {
        const SaveFacts& now = row.facts;
        const SaveFacts& before = previous->facts;
        if (now.turnAsRead == before.turnAsRead && now.playSeconds != before.playSeconds)
            flag(Continuity::Replayed, "turn " + IntToStr(now.turnAsRead) + " at " +
                                           shownTime(before.playSeconds) + " and at " +
                                           shownTime(now.playSeconds));
        if (now.turnAsRead > before.turnAsRead && now.playSeconds < before.playSeconds)
            flag(Continuity::TimeBack, "play time " + shownTime(now.playSeconds) + ", below " +
                                           shownTime(before.playSeconds) + " at turn " +
                                           IntToStr(before.turnAsRead));
    }
    if (previous && previous->loadError.empty() && row.facts.reloadSection &&
        previous->facts.reloadSection && row.facts.reloads < previous->facts.reloads)
        flag(Continuity::ReloadsBack,
             IntToStr(row.facts.reloads) + " reloads, below " + IntToStr(previous->facts.reloads) +
                 (played(*previous) ? " at turn " + IntToStr(previous->facts.turnAsRead) : ""));

    std::string changes;
    const auto change = [&](std::optional<std::string> text) {
        if (text) changes += (changes.empty() ? "" : "; ") + *text;
    };
    change(differs("version", versionOf(row), reference.version));
    change(differs("difficulty", difficultyOf(row), reference.difficulty));
    if (row.identity.rules && reference.rules)
        change(rulesChange(*row.identity.rules, *reference.rules));
    change(differs("map size", mapSizeOf(row), reference.mapSize));
    if (!changes.empty()) flag(Continuity::Changed, std::move(changes));

    if (previous && previous->loadError.empty()) {
        const FootprintMarks before = footprintMarks(previous->identity.footprint);
        std::string marks;
        for (const std::string_view mark : footprintMarks(row.identity.footprint))
            if (std::find(before.begin(), before.end(), mark) == before.end())
                marks += (marks.empty() ? "" : ", ") + std::string(mark);
        if (!marks.empty()) flag(Continuity::ToolMark, marks + ", not in the save before");
    }

    if (row.integrity != Integrity::Ok)
        flag(Continuity::NotWhole, std::string(integrityText(row.integrity)));
    return flags;
}

SeriesInterval intervalOf(const ReportRow& row, const ReportRow& previous,
                          const ReloadParameters& parameters) {
    SeriesInterval interval;
    interval.turnsPlayed = std::int64_t(row.facts.turnAsRead) - previous.facts.turnAsRead;
    interval.playSecondsAdded = row.facts.playSeconds - previous.facts.playSeconds;
    interval.reloadsAdded = row.facts.reloads - previous.facts.reloads;
    // Less playing time or fewer reloads than the save before ("time back", "reloads back")
    // leave nothing to judge: an allowance over negative time or reloads means nothing.
    if (interval.playSecondsAdded < 0 || interval.reloadsAdded < 0) return interval;
    try {
        interval.verdict = judgeReloads(parameters, interval.playSecondsAdded,
                                        interval.reloadsAdded, row.facts.edited);
    } catch (const CoreError& e) {
        interval.controlError = e.message();
    }
    return interval;
}

// The place of row in series number after previous (none for the first save).
SeriesPlace placeAfter(const ReportRow& row, const ReportRow* previous, const Reference& reference,
                       std::int32_t number, const ReloadParameters& parameters) {
    SeriesPlace at;
    at.series = number;
    if (previous) at.previous = previous->file;
    if (previous && played(row) && played(*previous))
        at.interval = intervalOf(row, *previous, parameters);
    at.flags = flagsOf(row, previous, reference);
    return at;
}

// The place of each row of rows, in the game's order (order), in series number.
void place(std::vector<ReportRow>& rows, const std::vector<std::size_t>& order, std::int32_t number,
           const ReloadParameters& parameters) {
    std::vector<const ReportRow*> ordered;
    for (const std::size_t i : order)
        ordered.push_back(&rows[i]);
    const Reference reference = referenceOf(ordered);
    std::vector<SeriesPlace> places(rows.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        places[order[k]] = placeAfter(rows[order[k]], k > 0 ? ordered[k - 1] : nullptr, reference,
                                      number, parameters);
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i].series = std::move(places[i]);
}

}  // namespace

std::string_view continuityName(Continuity flag) {
    switch (flag) {
        case Continuity::OtherGame:
            return "other game";
        case Continuity::TurnBack:
            return "turn back";
        case Continuity::Replayed:
            return "replayed";
        case Continuity::TimeBack:
            return "time back";
        case Continuity::ReloadsBack:
            return "reloads back";
        case Continuity::Changed:
            return "changed";
        case Continuity::ToolMark:
            return "tool mark";
        case Continuity::NotWhole:
            return "not whole";
    }
    return {};
}

std::vector<std::size_t> seriesOrder(const std::vector<ReportRow>& rows) {
    return gameOrder(rows);
}

std::vector<ReportRow> judgeSeries(std::vector<ReportRow> rows, std::int32_t number,
                                   const ReloadParameters& parameters) {
    const std::vector<std::size_t> order = gameOrder(rows);
    place(rows, order, number, parameters);
    std::vector<ReportRow> ordered;
    ordered.reserve(rows.size());
    for (const std::size_t i : order)
        ordered.push_back(std::move(rows[i]));
    return ordered;
}

SeriesLog::SeriesLog(std::int32_t number, const ReloadParameters& parameters)
    : number_(number), parameters_(parameters) {}

void SeriesLog::addEarlier(ReportRow row) {
    enter(std::move(row));
}

ReportRow SeriesLog::add(ReportRow row) {
    const std::optional<std::int32_t> latestTurn = latestTurn_;
    const std::size_t position = enter(std::move(row));
    std::vector<const ReportRow*> referenceRows;
    for (const std::size_t i : referenceRows_)
        referenceRows.push_back(&seen_[i]);
    ReportRow judged = seen_.back();
    judged.series = placeAfter(judged, position > 0 ? &seen_[order_[position - 1]] : nullptr,
                               referenceOf(referenceRows), number_, parameters_);
    if (played(judged) && latestTurn && judged.facts.turnAsRead < *latestTurn) {
        std::vector<ContinuityFlag>& flags = judged.series->flags;
        const auto at = std::find_if(flags.begin(), flags.end(), [](const ContinuityFlag& f) {
            return f.flag > Continuity::TurnBack;
        });
        flags.insert(at, {Continuity::TurnBack, "turn " + IntToStr(judged.facts.turnAsRead) +
                                                    " after turn " + IntToStr(*latestTurn)});
    }
    return judged;
}

// The game's order is kept as saves come: a save goes after every save it does not come
// before (a binary search), so that equal saves keep the order of saving, as judgeSeries
// keeps the order given. A new save takes a value of the game's identity only from a save
// that it comes before, so the first holder of each value is always among the saves that
// were first holders before and the new save: a handful, whatever the number of saves.
std::size_t SeriesLog::enter(ReportRow row) {
    seen_.push_back(std::move(row));
    const std::size_t index = seen_.size() - 1;
    const ReportRow& entered = seen_.back();
    const auto before = [&](std::size_t a, std::size_t b) {
        return comesBefore(seen_[a], seen_[b]);
    };
    const auto at = std::upper_bound(order_.begin(), order_.end(), index, before);
    const std::size_t position = std::size_t(at - order_.begin());
    order_.insert(at, index);

    if (identityHeld(entered).any()) {
        referenceRows_.insert(
            std::upper_bound(referenceRows_.begin(), referenceRows_.end(), index, before), index);
        // Only a save that holds a value none before it holds stands for one.
        std::bitset<6> covered;
        std::vector<std::size_t> standing;
        for (const std::size_t i : referenceRows_) {
            const std::bitset<6> held = identityHeld(seen_[i]);
            if ((held & ~covered).any()) standing.push_back(i);
            covered |= held;
        }
        referenceRows_ = std::move(standing);
    }

    if (played(entered) && (!latestTurn_ || entered.facts.turnAsRead > *latestTurn_))
        latestTurn_ = entered.facts.turnAsRead;
    if (entered.loadError.empty() && entered.identity.fingerprint) {
        if (!firstFingerprint_) firstFingerprint_ = entered.identity.fingerprint;
        oneGame_ = oneGame_ && *firstFingerprint_ == *entered.identity.fingerprint;
    }
    return position;
}

bool SeriesLog::oneGame() const {
    return oneGame_;
}

std::string seriesHeading(std::int32_t number, std::span<const ReportRow> rows) {
    std::string text = "Series " + IntToStr(number);
    std::optional<std::string> fingerprint;
    for (const ReportRow& row : rows)
        if (!fingerprint && row.loadError.empty()) fingerprint = fingerprintOf(row);
    text += ": fingerprint " + fingerprint.value_or("unknown") + ", " + IntToStr(rows.size()) +
            (rows.size() == 1 ? " save, " : " saves, ");
    std::array<bool, 8> seen{};
    for (const ReportRow& row : rows)
        if (row.series)
            for (const ContinuityFlag& flag : row.series->flags)
                seen[std::size_t(flag.flag)] = true;
    if (continuous(rows)) return text + "continuous";
    text += "not continuous:";
    bool first = true;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (!seen[i]) continue;
        text += first ? " " : ", ";
        text += continuityName(Continuity(i));
        first = false;
    }
    return text;
}

std::string continuityText(const ReportRow& row) {
    if (!row.series) return {};
    if (row.series->flags.empty()) return row.series->previous ? "continuous" : "first save";
    std::string text;
    for (const ContinuityFlag& flag : row.series->flags)
        text += (text.empty() ? "" : "; ") + std::string(continuityName(flag.flag)) + ": " +
                flag.reason;
    return text;
}

std::string intervalText(const ReportRow& row) {
    if (!row.series) return {};
    if (!row.series->previous) return "first save";
    const std::string since = "since " + *row.series->previous;
    if (!row.series->interval) return since;
    const SeriesInterval& interval = *row.series->interval;
    const auto count = [](std::int64_t n, const char* one) {
        return IntToStr(n) + ' ' + one + (n == 1 || n == -1 ? "" : "s");
    };
    std::string text = count(interval.turnsPlayed, "turn") + ", " +
                       shownTime(interval.playSecondsAdded) + " and " +
                       count(interval.reloadsAdded, "reload") + ' ' + since + ": ";
    if (!interval.verdict)
        return text + (interval.controlError.empty() ? std::string(kIntervalNotJudged)
                                                     : "error: " + interval.controlError);
    return text + "max " + IntToStr(interval.verdict->allowance) + ", " +
           std::string(lightName(interval.verdict->light));
}

bool continuous(std::span<const ReportRow> rows) {
    for (const ReportRow& row : rows)
        if (row.series && !row.series->flags.empty()) return false;
    return true;
}

}  // namespace vexmoor::core

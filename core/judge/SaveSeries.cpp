#include "core/judge/SaveSeries.h"

#include <algorithm>
#include <bitset>
#include <functional>
#include <numeric>
#include <optional>
#include <utility>

#include "core/format/SaveFingerprint.h"
#include "core/util/CoreError.h"
#include "core/util/NumberText.h"

namespace vexmoor::core {

namespace {

// Where a row stands in the game's order: played saves by turn and playing time, then
// loaded saves without a GAME record, then saves that could not be loaded.
int rank(const SeriesEntry& row) {
    if (!row.loaded) return 2;
    return row.facts.gameRecord ? 0 : 1;
}

bool played(const SeriesEntry& row) {
    return rank(row) == 0;
}

// Whether x comes before y in the game's order.
bool comesBefore(const SeriesEntry& x, const SeriesEntry& y) {
    if (rank(x) != rank(y)) return rank(x) < rank(y);
    if (!played(x)) return false;
    if (x.facts.turnAsRead != y.facts.turnAsRead) return x.facts.turnAsRead < y.facts.turnAsRead;
    return x.facts.playSeconds < y.facts.playSeconds;
}

std::string shownTime(std::int32_t seconds) {
    std::string text = timeText(seconds);
    text.erase(0, text.find_first_not_of(' '));
    return text;
}

// One value of the game's identity as text, none where the save does not hold it.
using IdentityText = std::function<std::optional<std::string>(const SeriesEntry&)>;

std::optional<std::string> versionOf(const SeriesEntry& row) {
    if (!row.identity.version) return std::nullopt;
    return saveVersionText(*row.identity.version);
}

std::optional<std::string> difficultyOf(const SeriesEntry& row) {
    if (row.identity.difficultyName) return std::string(row.identity.difficultyName->view());
    if (row.identity.difficulty) return "level " + IntToStr(*row.identity.difficulty);
    return std::nullopt;
}

std::optional<std::string> mapSizeOf(const SeriesEntry& row) {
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

std::optional<std::string> fingerprintOf(const SeriesEntry& row) {
    if (!row.identity.fingerprint) return std::nullopt;
    return fingerprintText(*row.identity.fingerprint);
}

std::optional<std::string> seedOf(const SeriesEntry& row) {
    if (!row.identity.worldSeed) return std::nullopt;
    return IntToStr(*row.identity.worldSeed);
}

// The reference of one identity value: the first save in the game's order that holds it.
std::optional<std::string> firstKnown(const std::vector<const SeriesEntry*>& ordered,
                                      const IdentityText& text) {
    for (const SeriesEntry* row : ordered)
        if (row->loaded)
            if (std::optional<std::string> value = text(*row)) return value;
    return std::nullopt;
}

std::optional<std::uint32_t> firstRules(const std::vector<const SeriesEntry*>& ordered) {
    for (const SeriesEntry* row : ordered)
        if (row->loaded && row->identity.rules) return row->identity.rules;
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

Reference referenceOf(const std::vector<const SeriesEntry*>& ordered) {
    return {firstKnown(ordered, fingerprintOf), firstKnown(ordered, seedOf),
            firstKnown(ordered, versionOf),     firstKnown(ordered, difficultyOf),
            firstKnown(ordered, mapSizeOf),     firstRules(ordered)};
}

// Which values of the game's identity a row holds, one bit per member of Reference.
std::bitset<6> identityHeld(const SeriesEntry& row) {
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

std::vector<ContinuityFlag> flagsOf(const SeriesEntry& row, const SeriesEntry* previous,
                                    const Reference& reference) {
    std::vector<ContinuityFlag> flags;
    const auto flag = [&](Continuity kind, std::string reason) {
        flags.push_back({kind, std::move(reason)});
    };
    if (!row.loaded) {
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
    if (previous && previous->loaded && row.facts.reloadSection && previous->facts.reloadSection &&
        row.facts.reloads < previous->facts.reloads)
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

    if (previous && previous->loaded) {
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

SeriesInterval intervalOf(const SeriesEntry& row, const SeriesEntry& previous,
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
SeriesPlace placeAfter(const SeriesEntry& row, const SeriesEntry* previous,
                       const Reference& reference, std::int32_t number,
                       const ReloadParameters& parameters) {
    SeriesPlace at;
    at.series = number;
    if (previous) at.previous = previous->file;
    if (previous && played(row) && played(*previous))
        at.interval = intervalOf(row, *previous, parameters);
    at.flags = flagsOf(row, previous, reference);
    return at;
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

std::vector<std::size_t> seriesOrder(std::span<const SeriesEntry> saves) {
    std::vector<std::size_t> order(saves.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return comesBefore(saves[a], saves[b]); });
    return order;
}

std::vector<SeriesPlace> seriesPlaces(std::span<const SeriesEntry> saves,
                                      std::span<const std::size_t> order, std::int32_t number,
                                      const ReloadParameters& parameters) {
    std::vector<const SeriesEntry*> ordered;
    ordered.reserve(order.size());
    for (const std::size_t i : order)
        ordered.push_back(&saves[i]);
    const Reference reference = referenceOf(ordered);
    std::vector<SeriesPlace> places;
    places.reserve(ordered.size());
    for (std::size_t k = 0; k < ordered.size(); ++k)
        places.push_back(placeAfter(*ordered[k], k > 0 ? ordered[k - 1] : nullptr, reference,
                                    number, parameters));
    return places;
}

SeriesLog::SeriesLog(std::int32_t number, const ReloadParameters& parameters)
    : number_(number), parameters_(parameters) {}

void SeriesLog::addEarlier(SeriesEntry save) {
    enter(std::move(save));
}

SeriesPlace SeriesLog::add(SeriesEntry save) {
    const std::optional<std::int32_t> latestTurn = latestTurn_;
    const std::size_t position = enter(std::move(save));
    std::vector<const SeriesEntry*> referenceSaves;
    for (const std::size_t i : referenceSaves_)
        referenceSaves.push_back(&seen_[i]);
    const SeriesEntry& added = seen_.back();
    SeriesPlace at = placeAfter(added, position > 0 ? &seen_[order_[position - 1]] : nullptr,
                                referenceOf(referenceSaves), number_, parameters_);
    if (played(added) && latestTurn && added.facts.turnAsRead < *latestTurn) {
        const auto before =
            std::find_if(at.flags.begin(), at.flags.end(),
                         [](const ContinuityFlag& f) { return f.flag > Continuity::TurnBack; });
        at.flags.insert(before, {Continuity::TurnBack, "turn " + IntToStr(added.facts.turnAsRead) +
                                                           " after turn " + IntToStr(*latestTurn)});
    }
    return at;
}

// The game's order is kept as saves come: a save goes after every save it does not come
// before (a binary search), so that equal saves keep the order of saving, as judgeSeries
// keeps the order given. A new save takes a value of the game's identity only from a save
// that it comes before, so the first holder of each value is always among the saves that
// were first holders before and the new save: a handful, whatever the number of saves.
std::size_t SeriesLog::enter(SeriesEntry save) {
    seen_.push_back(std::move(save));
    const std::size_t index = seen_.size() - 1;
    const SeriesEntry& entered = seen_.back();
    const auto before = [&](std::size_t a, std::size_t b) {
        return comesBefore(seen_[a], seen_[b]);
    };
    const auto at = std::upper_bound(order_.begin(), order_.end(), index, before);
    const std::size_t position = std::size_t(at - order_.begin());
    order_.insert(at, index);

    if (identityHeld(entered).any()) {
        referenceSaves_.insert(
            std::upper_bound(referenceSaves_.begin(), referenceSaves_.end(), index, before), index);
        // Only a save that holds a value none before it holds stands for one.
        std::bitset<6> covered;
        std::vector<std::size_t> standing;
        for (const std::size_t i : referenceSaves_) {
            const std::bitset<6> held = identityHeld(seen_[i]);
            if ((held & ~covered).any()) standing.push_back(i);
            covered |= held;
        }
        referenceSaves_ = std::move(standing);
    }

    if (played(entered) && (!latestTurn_ || entered.facts.turnAsRead > *latestTurn_))
        latestTurn_ = entered.facts.turnAsRead;
    if (entered.loaded && entered.identity.fingerprint) {
        if (!firstFingerprint_) firstFingerprint_ = entered.identity.fingerprint;
        oneGame_ = oneGame_ && *firstFingerprint_ == *entered.identity.fingerprint;
    }
    return position;
}

bool SeriesLog::oneGame() const {
    return oneGame_;
}

std::string continuityText(const SeriesPlace& place) {
    if (place.flags.empty()) return place.previous ? "continuous" : "first save";
    std::string text;
    for (const ContinuityFlag& flag : place.flags)
        text += (text.empty() ? "" : "; ") + std::string(continuityName(flag.flag)) + ": " +
                flag.reason;
    return text;
}

std::string intervalText(const SeriesPlace& place) {
    if (!place.previous) return "first save";
    const std::string since = "since " + *place.previous;
    if (!place.interval) return since;
    const SeriesInterval& interval = *place.interval;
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

}  // namespace vexmoor::core

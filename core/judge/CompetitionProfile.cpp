#include "core/judge/CompetitionProfile.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/format/EmbeddedRules.h"
#include "core/format/SaveFacts.h"
#include "core/format/SaveFingerprint.h"
#include "core/util/CoreError.h"
#include "core/util/JsonReader.h"
#include "core/util/NumberText.h"
#include "core/util/Utf8Text.h"

namespace vexmoor::core {

namespace {

using Kind = JsonValue::Kind;

[[noreturn]] void refuse(std::string_view key, std::string_view what) {
    throw CoreError("\"" + std::string(key) + "\": " + std::string(what));
}

// A refusal at a place of the profile's text, which the reader gives as line and column. A
// plain refusal (CoreError) of a key's value is placed where that value begins.
struct PlacedRefusal {
    std::size_t at;
    std::string message;
};

[[noreturn]] void refuseAt(std::size_t at, std::string_view key, std::string_view what) {
    throw PlacedRefusal{at, "\"" + std::string(key) + "\": " + std::string(what)};
}

const JsonValue& ofKind(std::string_view key, const JsonValue& value, Kind kind) {
    if (value.kind != kind)
        refuse(key, "must be " + std::string(jsonKindName(kind)) + ", not " +
                        std::string(jsonKindName(value.kind)));
    return value;
}

// The items of a value that is one item or an array of them, at least one.
std::vector<const JsonValue*> items(std::string_view key, const JsonValue& value,
                                    std::string_view kinds) {
    std::vector<const JsonValue*> result;
    if (value.kind == Kind::Array) {
        for (const JsonValue& item : value.items)
            result.push_back(&item);
        if (result.empty()) refuse(key, "must name at least one value");
    } else {
        result.push_back(&value);
    }
    for (const JsonValue* item : result)
        if (item->kind == Kind::Array || item->kind == Kind::Object || item->kind == Kind::Null ||
            item->kind == Kind::Bool)
            refuse(key, "must be " + std::string(kinds));
    return result;
}

// "24.10", "18.06" or "14": digits, and a point and digits where the major stores a minor.
std::optional<SaveVersion> versionOfText(std::string_view text) {
    const auto number = [](std::string_view digits) -> std::optional<std::int32_t> {
        if (digits.empty() || digits.size() > 4) return std::nullopt;
        std::int32_t value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const std::size_t point = text.find('.');
    const std::optional<std::int32_t> major = number(text.substr(0, point));
    if (!major || !isKnownMajor(*major)) return std::nullopt;
    if (point == std::string_view::npos) {
        if (storesMinor(*major)) return std::nullopt;
        return SaveVersion{*major, std::nullopt};
    }
    const std::optional<std::int32_t> minor = number(text.substr(point + 1));
    if (!storesMinor(*major) || !minor || *minor > kLargestMinor) return std::nullopt;
    return SaveVersion{*major, *minor};
}

std::vector<SaveVersion> versionsOf(std::string_view key, const JsonValue& value) {
    std::vector<SaveVersion> versions;
    for (const JsonValue* item : items(key, value, "a string or an array of strings")) {
        if (item->kind != Kind::String) refuse(key, "must be a string or an array of strings");
        const std::optional<SaveVersion> version = versionOfText(item->text);
        if (!version)
            refuse(key, "\"" + item->text +
                            "\" is not a save's version such as \"24.10\" (the game writes 14, 15 "
                            "and 16 alone, and 17, 18 and 24 with a minor: \"18.06\")");
        versions.push_back(*version);
    }
    return versions;
}

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

// "Chieftain, Warlord, ... or Sid".
template <std::size_t N>
std::string listed(const std::array<std::string_view, N>& names) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) text += i + 1 == N ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// The levels and standard names of a setting; what the setting is called in messages.
template <std::size_t N>
std::vector<LevelChoice> choicesOf(std::string_view key, const JsonValue& value,
                                   std::string_view what,
                                   const std::array<std::string_view, N>& standardNames) {
    std::vector<LevelChoice> choices;
    for (const JsonValue* item : items(key, value, "a name, a level or an array of them")) {
        if (item->kind == Kind::Number) {
            const double level = item->number;
            if (!(level >= 0 && level < kMaxListEntries) || level != double(std::int32_t(level)))
                refuse(key,
                       "a level must be a whole number from 0 to " + IntToStr(kMaxListEntries - 1));
            choices.push_back({std::int32_t(level), {}});
            continue;
        }
        const std::string& name = item->text;
        if (name.empty()) refuse(key, "holds an empty name");
        const auto known = std::find_if(
            standardNames.begin(), standardNames.end(),
            [&](std::string_view standard) { return sameIgnoringAsciiCase(standard, name); });
        if (known == standardNames.end())
            refuse(key, "\"" + name + "\" is not a standard " + std::string(what) + " (" +
                            listed(standardNames) +
                            "); for other rules give the level, counted from 0");
        choices.push_back({std::int32_t(known - standardNames.begin()), name});
    }
    return choices;
}

std::uint32_t ruleMasks(std::string_view key, const JsonValue& value) {
    std::uint32_t masks = 0;
    for (const JsonValue& item : ofKind(key, value, Kind::Array).items) {
        const std::string& name = ofKind(key, item, Kind::String).text;
        bool known = false;
        for (const RuleFlag& flag : kRuleFlags) {
            if (flag.name != name) continue;
            masks |= flag.mask;
            known = true;
        }
        if (!known) refuseAt(item.at, key, "\"" + name + "\" is not a rule this program reads");
    }
    return masks;
}

// 16 hexadecimal digits, as the report writes a fingerprint (either case).
std::uint64_t fingerprintValue(std::string_view key, const JsonValue& value) {
    const std::string& text = ofKind(key, value, Kind::String).text;
    if (text.size() != 16) refuse(key, "must be 16 hexadecimal digits");
    std::uint64_t fingerprint = 0;
    for (const char c : text) {
        const int digit = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        if (digit < 0) refuse(key, "must be 16 hexadecimal digits");
        fingerprint = fingerprint << 4 | std::uint64_t(digit);
    }
    return fingerprint;
}

// A world seed: a whole number that 32 bits hold.
std::uint32_t seedValue(std::string_view key, const JsonValue& value) {
    const double seed = ofKind(key, value, Kind::Number).number;
    if (!(seed >= 0 && seed <= 4294967295.0) || seed != double(std::uint32_t(seed)))
        refuse(key, "must be a whole number from 0 to 4294967295");
    return std::uint32_t(seed);
}

// A whole number from least to most.
std::int32_t wholeNumber(std::string_view key, const JsonValue& value, std::int32_t least,
                         std::int32_t most) {
    const double number = ofKind(key, value, Kind::Number).number;
    if (!(number >= least && number <= most) || number != double(std::int32_t(number)))
        refuse(key, "must be a whole number from " + IntToStr(least) + " to " + IntToStr(most));
    return std::int32_t(number);
}

// "Deity", "Deity or Sid", "Deity, Emperor or Sid".
std::string alternatives(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// Checks the version against those a profile allows.
void checkVersion(const std::optional<SaveVersion>& actual, const std::vector<SaveVersion>& allowed,
                  std::vector<std::string>& reasons) {
    if (allowed.empty()) return;
    if (!actual) {
        reasons.push_back("version unknown");
        return;
    }
    std::vector<std::string> texts;
    for (const SaveVersion& version : allowed) {
        if (version.major == actual->major && version.minor == actual->minor) return;
        texts.push_back(saveVersionText(version));
    }
    reasons.push_back("version " + saveVersionText(*actual) + ", not " + alternatives(texts));
}

// Whether a save's level is a choice of the profile's: by number alone, so the save's own
// names never change which level it is.
bool choiceMatches(const LevelChoice& choice, std::optional<std::int32_t> level) {
    return level && choice.level == *level;
}

// Checks a level against the levels a profile allows, by number alone: "difficulty Emperor,
// not Deity"; where a number or a name could mislead, each with its level: "difficulty level
// 7, not level 6", "difficulty Deity (level 0), not Deity (level 6)" (rules that call their
// first level "Deity"), "difficulty Emperor (level 4), not level 6".
template <std::size_t N>
void checkLevel(std::string_view what, std::optional<std::int32_t> level,
                const std::optional<ShortName>& name, const std::vector<LevelChoice>& allowed,
                const std::array<std::string_view, N>& standardNames,
                std::vector<std::string>& reasons) {
    if (allowed.empty()) return;
    if (!level) {
        reasons.push_back(std::string(what) + " unknown");
        return;
    }
    for (const LevelChoice& choice : allowed)
        if (choiceMatches(choice, level)) return;
    // The names alone say it where every one of them names its standard level.
    const bool standardName =
        name && *level >= 0 && std::size_t(*level) < N &&
        sameIgnoringAsciiCase(standardNames[std::size_t(*level)], name->view());
    bool byNumber = false;
    for (const LevelChoice& choice : allowed)
        byNumber = byNumber || choice.name.empty();
    const bool withLevels = byNumber || !standardName;
    std::vector<std::string> texts;
    for (const LevelChoice& choice : allowed) {
        const std::string number = "level " + IntToStr(choice.level);
        texts.push_back(choice.name.empty() ? number
                        : withLevels        ? choice.name + " (" + number + ')'
                                            : choice.name);
    }
    std::string actual = name ? std::string(name->view()) : "level " + IntToStr(*level);
    if (name && withLevels) actual += " (level " + IntToStr(*level) + ')';
    reasons.push_back(std::string(what) + ' ' + actual + ", not " + alternatives(texts));
}

// The rules a profile's later keys set: the fewest opponents by map size, the marks of
// outside tools one by one, several start files, and the moment of a game a save is asked
// for (its turn, its year, a victory).

const JsonMember* memberNamed(const JsonValue& object, std::string_view key) {
    for (const JsonMember& member : object.members)
        if (member.first == key) return &member;
    return nullptr;
}

// A level given as an object's key: a standard name, or the level in digits ("5").
LevelChoice levelOfKey(std::string_view key, const JsonMember& member, std::string_view what,
                       const auto& standardNames) {
    const std::string& text = member.first;
    const bool digits = !text.empty() && text.size() <= 2 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    if (digits) {
        const std::int32_t level = std::stoi(text);
        if (level < kMaxListEntries) return {level, {}};
    }
    JsonValue name;
    name.kind = Kind::String;
    name.text = text;
    try {
        return choicesOf(key, name, what, standardNames).front();
    } catch (const CoreError& e) {
        throw PlacedRefusal{member.keyAt, e.message()};
    }
}

// "minOpponents": a number for any map, or an object of numbers by world size.
std::vector<OpponentMinimum> opponentMinimums(std::string_view key, const JsonValue& value) {
    constexpr std::int32_t kMostOpponents = kMaxListEntries - 1;
    if (value.kind == Kind::Number)
        return {{std::nullopt, wholeNumber(key, value, 0, kMostOpponents)}};
    if (value.kind != Kind::Object)
        refuse(key, "must be a number or an object of numbers by world size, not " +
                        std::string(jsonKindName(value.kind)));
    std::vector<OpponentMinimum> minimums;
    for (const JsonMember& member : value.members) {
        const LevelChoice size = levelOfKey(key, member, "world size", kStandardWorldSizeNames);
        try {
            minimums.push_back({size, wholeNumber(key, member.second, 0, kMostOpponents)});
        } catch (const CoreError& e) {
            throw PlacedRefusal{member.second.at, e.message()};
        }
    }
    if (minimums.empty()) refuse(key, "must name at least one world size");
    return minimums;
}

// Marks of outside tools by name, in any ASCII case, as bits of footprintBits.
std::uint32_t markBits(std::string_view key, const JsonValue& value) {
    std::uint32_t bits = 0;
    for (const JsonValue& item : ofKind(key, value, Kind::Array).items) {
        const std::string& name = ofKind(key, item, Kind::String).text;
        std::size_t index = 0;
        while (index < kFootprintMarkNames.size() &&
               !sameIgnoringAsciiCase(kFootprintMarkNames[index], name))
            ++index;
        if (index == kFootprintMarkNames.size())
            refuseAt(item.at, key,
                     "\"" + name + "\" is not a mark this program reads (" +
                         listed(kFootprintMarkNames) + ")");
        bits |= 1u << index;
    }
    return bits;
}

// The members of an object that is one item of a key's array: its "name" (needed, not
// empty, not another item's), and each other member handed to take, which returns false
// for a key it does not know; what lists the keys an item takes, for messages.
template <typename Item, typename Take>
std::vector<Item> namedItems(std::string_view key, const JsonValue& value, std::string_view what,
                             Take take) {
    std::vector<Item> result;
    const auto& items = ofKind(key, value, Kind::Array).items;
    if (items.empty()) refuse(key, "must name at least one");
    for (const JsonValue& object : items) {
        if (object.kind != Kind::Object)
            refuseAt(object.at, key,
                     "each must be an object, not " + std::string(jsonKindName(object.kind)));
        Item item;
        bool named = false;
        bool ruled = false;
        for (const JsonMember& member : object.members) {
            try {
                if (member.first == "name") {
                    item.name = ofKind(key, member.second, Kind::String).text;
                    if (item.name.empty()) refuse(key, "holds an empty name");
                    for (const Item& other : result)
                        if (other.name == item.name)
                            refuse(key, "the name \"" + item.name + "\" appears twice");
                    named = true;
                } else if (take(item, member)) {
                    ruled = true;
                } else {
                    refuseAt(member.keyAt, key,
                             "unknown key \"" + member.first + "\" (each takes " +
                                 std::string(what) + ")");
                }
            } catch (const CoreError& e) {
                throw PlacedRefusal{member.second.at, e.message()};
            }
        }
        if (!named) refuseAt(object.at, key, "each needs a \"name\"");
        if (!ruled)
            refuseAt(object.at, key,
                     "\"" + item.name + "\" names no rule (it takes " + std::string(what) + ")");
        result.push_back(std::move(item));
    }
    return result;
}

std::vector<StartFile> startFilesOf(std::string_view key, const JsonValue& value) {
    return namedItems<StartFile>(key, value, "\"name\", \"fingerprint\" and \"seed\"",
                                 [](StartFile& file, const JsonMember& member) {
                                     if (member.first == "fingerprint")
                                         file.fingerprint =
                                             fingerprintValue(member.first, member.second);
                                     else if (member.first == "seed")
                                         file.seed = seedValue(member.first, member.second);
                                     else
                                         return false;
                                     return true;
                                 });
}

// The turns and years a profile can ask for: a mod's game goes past turn 540, and its
// years past 2050.
constexpr std::int32_t kFarthestTurn = 100'000;
constexpr std::int32_t kFarthestYear = 1'000'000;

// A whole number, or {"from": N, "to": M} with at least one of the two.
NumberRange rangeOf(std::string_view key, const JsonValue& value, std::int32_t least,
                    std::int32_t most) {
    if (value.kind == Kind::Number) {
        const std::int32_t number = wholeNumber(key, value, least, most);
        return {number, number};
    }
    if (value.kind != Kind::Object)
        refuse(key, "must be a number or an object with \"from\" and \"to\", not " +
                        std::string(jsonKindName(value.kind)));
    NumberRange range;
    for (const JsonMember& member : value.members) {
        std::optional<std::int32_t>* end = member.first == "from" ? &range.from
                                           : member.first == "to" ? &range.to
                                                                  : nullptr;
        if (!end) refuseAt(member.keyAt, key, "\"" + member.first + "\" is not \"from\" or \"to\"");
        try {
            *end = wholeNumber(key, member.second, least, most);
        } catch (const CoreError& e) {
            throw PlacedRefusal{member.second.at, e.message()};
        }
    }
    if (!range.from && !range.to) refuse(key, "must give \"from\", \"to\" or both");
    if (range.from && range.to && *range.from > *range.to)
        refuse(key,
               "\"from\" " + IntToStr(*range.from) + " is after \"to\" " + IntToStr(*range.to));
    return range;
}

VictoryRule victoryRuleOf(std::string_view key, const JsonValue& value) {
    const std::string& text = ofKind(key, value, Kind::String).text;
    if (text == "any") return VictoryRule::Any;
    if (text == "human") return VictoryRule::Human;
    refuse(key, "\"" + text +
                    "\" is not \"any\" (a victory is stored) or \"human\" (a human "
                    "player's victory is stored)");
}

// A key of the moment a save is asked for; false for any other key.
bool readMomentKey(SaveMoment& moment, const JsonMember& member) {
    const auto& [key, value, keyAt] = member;
    if (key == "turn")
        moment.turn = rangeOf(key, value, 0, kFarthestTurn);
    else if (key == "year")
        moment.year = rangeOf(key, value, -kFarthestYear, kFarthestYear);
    else if (key == "victory")
        moment.victory = victoryRuleOf(key, value);
    else
        return false;
    return true;
}

std::vector<AskedSave> askedSavesOf(std::string_view key, const JsonValue& value) {
    return namedItems<AskedSave>(key, value, "\"name\", \"turn\", \"year\" and \"victory\"",
                                 [](AskedSave& save, const JsonMember& member) {
                                     return readMomentKey(save.moment, member);
                                 });
}

// The keys of the rules above; false for a key that is none of them.
bool readGameKey(CompetitionProfile& profile, const JsonMember& member) {
    const auto& [key, value, keyAt] = member;
    if (key == "minOpponents")
        profile.minOpponents = opponentMinimums(key, value);
    else if (key == "allowedMarks")
        profile.allowedMarks = markBits(key, value);
    else if (key == "refusedMarks")
        profile.refusedMarks = markBits(key, value);
    else if (key == "startFiles")
        profile.startFiles = startFilesOf(key, value);
    else if (key == "saves")
        profile.saves = askedSavesOf(key, value);
    else
        return readMomentKey(profile.moment, member);
    return true;
}

// Keys that say the same thing two ways are refused, at the second of them.
void refuseOverlaps(const CompetitionProfile& profile, const JsonValue& document) {
    const auto refuseBoth = [&document](std::string_view first, std::string_view second) {
        const JsonMember* a = memberNamed(document, first);
        const JsonMember* b = memberNamed(document, second);
        if (!a || !b) return;
        const JsonMember* later = a->keyAt > b->keyAt ? a : b;
        throw PlacedRefusal{later->keyAt, "give either \"" + std::string(first) + "\" or \"" +
                                              std::string(second) + "\", not both"};
    };
    refuseBoth("allowedMarks", "refusedMarks");
    if (profile.noFootprint) {  // it refuses every mark already
        refuseBoth("noFootprint", "allowedMarks");
        refuseBoth("noFootprint", "refusedMarks");
    }
    // One start file is named by "fingerprint" and "seed", several by "startFiles".
    refuseBoth("startFiles", "fingerprint");
    refuseBoth("startFiles", "seed");
}

// The profile of a JSON object. reading follows the member being read, so that a refusal
// can be placed where its value begins; none where the profile as a whole is refused.
CompetitionProfile profileOf(const JsonValue& document, const JsonMember*& reading) {
    CompetitionProfile profile;
    bool named = false;
    for (const JsonMember& member : document.members) {
        reading = &member;
        const auto& [key, value, keyAt] = member;
        if (key == "name") {
            profile.name = ofKind(key, value, Kind::String).text;
            if (profile.name.empty()) refuse(key, "must not be empty");
            named = true;
        } else if (key == "version") {
            profile.versions = versionsOf(key, value);
        } else if (key == "difficulty") {
            profile.difficulties =
                choicesOf(key, value, "difficulty level", kStandardDifficultyNames);
        } else if (key == "mapSize") {
            profile.mapSizes = choicesOf(key, value, "world size", kStandardWorldSizeNames);
        } else if (key == "minPlayers") {
            const double players = ofKind(key, value, Kind::Number).number;
            if (!(players >= 1 && players <= 64) || players != double(std::int32_t(players)))
                refuse(key, "must be a whole number from 1 to 64");
            profile.minPlayers = std::int32_t(players);
        } else if (key == "requiredRules") {
            profile.requiredRules = ruleMasks(key, value);
        } else if (key == "forbiddenRules") {
            profile.forbiddenRules = ruleMasks(key, value);
        } else if (key == "noFootprint") {
            profile.noFootprint = ofKind(key, value, Kind::Bool).flag;
        } else if (key == "fingerprint") {
            profile.fingerprint = fingerprintValue(key, value);
        } else if (key == "seed") {
            profile.seed = seedValue(key, value);
        } else if (!readGameKey(profile, member)) {
            throw PlacedRefusal{keyAt, "unknown key \"" + key + "\""};
        }
    }
    reading = nullptr;
    if (!named) throw CoreError("the profile has no \"name\"");
    for (const RuleFlag& flag : kRuleFlags)
        if (profile.requiredRules & profile.forbiddenRules & flag.mask) {
            reading = memberNamed(document, "forbiddenRules");
            throw CoreError("the rule \"" + std::string(flag.name) +
                            "\" is both required and forbidden");
        }
    refuseOverlaps(profile, document);
    return profile;
}

}  // namespace

CompetitionProfile parseCompetitionProfile(std::string_view json) {
    const JsonValue document = readJson(json);
    if (document.kind != Kind::Object) throw CoreError("the profile must be a JSON object");
    const JsonMember* reading = nullptr;
    try {
        return profileOf(document, reading);
    } catch (const PlacedRefusal& refusal) {
        throw CoreError(jsonPlace(json, refusal.at) + ": " + refusal.message);
    } catch (const CoreError& e) {
        if (!reading) throw;
        throw CoreError(jsonPlace(json, reading->second.at) + ": " + e.message());
    }
}

namespace {

// The file's name as messages quote it: its control characters escaped.
std::string quotedProfile(std::string_view fileName) {
    return "The profile \"" + escapedControls(fileName) + "\"";
}

}  // namespace

CompetitionProfile readCompetitionProfile(std::string_view fileName, std::string_view text) {
    if (text.size() > kLargestProfileBytes)
        throw CoreError(quotedProfile(fileName) + " is too large");
    try {
        return parseCompetitionProfile(text);
    } catch (const CoreError& e) {
        // The reason quotes the profile's own keys and values: shown, not obeyed.
        throw CoreError(quotedProfile(fileName) + " is not valid: " + escapedControls(e.message()));
    }
}

std::string unreadableProfileMessage(std::string_view fileName, std::string_view reason) {
    return "Cannot read the profile \"" + escapedControls(fileName) + "\": " + std::string(reason);
}

namespace {

// The checks of the later keys' rules (see "The rules a profile's later keys set" above).

void addOnce(std::vector<std::string>& reasons, std::string reason) {
    if (std::find(reasons.begin(), reasons.end(), reason) == reasons.end())
        reasons.push_back(std::move(reason));
}

// The save's world size as its reasons name it: its name where that is the standard name of
// its level, else with its level ("Huge (level 0)", "level 7").
std::string sizeText(const SaveIdentity& identity) {
    const std::int32_t size = *identity.worldSize;
    const std::string level = "level " + IntToStr(size);
    if (!identity.worldSizeName) return level;
    const std::string_view name = identity.worldSizeName->view();
    const bool standard = size >= 0 && std::size_t(size) < kStandardWorldSizeNames.size() &&
                          sameIgnoringAsciiCase(kStandardWorldSizeNames[std::size_t(size)], name);
    return standard ? std::string(name) : std::string(name) + " (" + level + ')';
}

// The fewest opponents where the first minimum whose size is the save's applies: "3
// opponents, fewer than 4 on a Standard map".
void checkOpponents(const std::vector<OpponentMinimum>& minimums, const SaveIdentity& identity,
                    std::vector<std::string>& reasons) {
    if (minimums.empty()) return;
    const bool sizeKnown = identity.worldSize.has_value();
    const OpponentMinimum* applies = nullptr;
    for (const OpponentMinimum& minimum : minimums) {
        if (!minimum.mapSize) {
            applies = &minimum;
            break;
        }
        if (!sizeKnown) {
            addOnce(reasons, "map size unknown");
            return;
        }
        if (choiceMatches(*minimum.mapSize, identity.worldSize)) {
            applies = &minimum;
            break;
        }
    }
    if (!applies) return;  // no minimum for this size
    if (!identity.players) {
        addOnce(reasons, "players unknown");
        return;
    }
    const std::int32_t opponents = std::max(*identity.players - 1, 0);
    if (opponents >= applies->opponents) return;
    std::string reason = IntToStr(opponents) + (opponents == 1 ? " opponent" : " opponents") +
                         ", fewer than " + IntToStr(applies->opponents);
    if (applies->mapSize) reason += " on a " + sizeText(identity) + " map";
    reasons.push_back(std::move(reason));
}

// The marks the profile refuses that the save carries: "touched by C3MT, C3X".
void checkMarks(const CompetitionProfile& profile, const SaveFootprint& footprint,
                std::vector<std::string>& reasons) {
    const std::uint32_t refused = profile.noFootprint    ? ~0u
                                  : profile.allowedMarks ? ~*profile.allowedMarks
                                                         : profile.refusedMarks;
    const std::uint32_t touched = footprintBits(footprint) & refused;
    if (touched == 0) return;
    std::string text = "touched by ";
    for (std::size_t i = 0; i < kFootprintMarkNames.size(); ++i)
        if (touched & (1u << i))
            text += std::string(text.size() > 11 ? ", " : "") + std::string(kFootprintMarkNames[i]);
    reasons.push_back(std::move(text));
}

bool comesFrom(const StartFile& file, const SaveIdentity& identity) {
    return (!file.fingerprint || file.fingerprint == identity.fingerprint) &&
           (!file.seed || file.seed == identity.worldSeed);
}

// The values the start files give: "551b5070bd303f41" for one unnamed start file,
// "551b5070bd303f41 (Open), ... or ..." for several, a value that several give once
// ("319381626 (Open, Conquest)").
template <typename Value, typename Text>
std::string startFileValues(const std::vector<StartFile>& files,
                            std::optional<Value> StartFile::*value, Text text) {
    std::vector<std::pair<Value, std::vector<std::string_view>>> values;
    for (const StartFile& file : files) {
        if (!(file.*value)) continue;
        auto same = std::find_if(values.begin(), values.end(),
                                 [&](const auto& known) { return known.first == *(file.*value); });
        if (same == values.end()) same = values.insert(values.end(), {*(file.*value), {}});
        if (!file.name.empty()) same->second.push_back(file.name);
    }
    std::vector<std::string> texts;
    for (const auto& [known, names] : values) {
        std::string item = text(known);
        for (std::size_t i = 0; i < names.size(); ++i)
            item +=
                (i == 0 ? " (" : ", ") + std::string(names[i]) + (i + 1 == names.size() ? ")" : "");
        texts.push_back(std::move(item));
    }
    return alternatives(texts);
}

// Whether the save's game comes from one of the start files; the reasons when it comes from
// none: "another game: fingerprint X, not Y", "another map: seed X, not Y", or what cannot
// be read. Gives the names of those it comes from.
std::vector<std::string> checkStartFiles(const std::vector<StartFile>& files,
                                         const SaveIdentity& identity,
                                         std::vector<std::string>& reasons) {
    std::vector<std::string> matched;
    for (const StartFile& file : files)
        if (comesFrom(file, identity)) matched.push_back(file.name);
    if (!matched.empty() || files.empty()) return matched;

    bool fingerprintOf = false, seedOf = false, fingerprintGiven = false, seedGiven = false;
    for (const StartFile& file : files) {
        fingerprintGiven = fingerprintGiven || file.fingerprint;
        seedGiven = seedGiven || file.seed;
        fingerprintOf =
            fingerprintOf || (file.fingerprint && file.fingerprint == identity.fingerprint);
        seedOf = seedOf || (file.seed && file.seed == identity.worldSeed);
    }
    const std::size_t before = reasons.size();
    if (fingerprintGiven && !identity.fingerprint)
        reasons.push_back("fingerprint unknown");
    else if (fingerprintGiven && !fingerprintOf)
        reasons.push_back("another game: fingerprint " + fingerprintText(*identity.fingerprint) +
                          ", not " +
                          startFileValues(files, &StartFile::fingerprint, fingerprintText));
    if (seedGiven && !identity.worldSeed)
        reasons.push_back("seed unknown");
    else if (seedGiven && !seedOf)
        reasons.push_back("another map: seed " + IntToStr(*identity.worldSeed) + ", not " +
                          startFileValues(files, &StartFile::seed,
                                          [](std::uint32_t seed) { return IntToStr(seed); }));
    if (reasons.size() == before)  // each value is some start file's, but not the same one's
        reasons.push_back("another game: fingerprint " + fingerprintText(*identity.fingerprint) +
                          " and seed " + IntToStr(*identity.worldSeed) +
                          " are of different start files");
    return matched;
}

// "-4000", "100 to 200", "100 or later", "up to 200".
std::string rangeText(const NumberRange& range) {
    if (range.from && range.to)
        return *range.from == *range.to ? IntToStr(*range.from)
                                        : IntToStr(*range.from) + " to " + IntToStr(*range.to);
    return range.from ? IntToStr(*range.from) + " or later" : "up to " + IntToStr(*range.to);
}

// "turn 57, not 0", "turn 57, not 100 to 200", "turn 57, before 100", "turn 250, after 200".
// A value that is not known is "turn unknown".
void checkRange(std::string_view what, bool known, std::int32_t actual,
                const std::optional<NumberRange>& range, std::vector<std::string>& reasons) {
    if (!range) return;
    if (!known) {
        reasons.push_back(std::string(what) + " unknown");
        return;
    }
    const bool early = range->from && actual < *range->from;
    const bool late = range->to && actual > *range->to;
    if (!early && !late) return;
    std::string reason = std::string(what) + ' ' + IntToStr(actual) + ", ";
    if (range->from && range->to)
        reason += "not " + rangeText(*range);
    else
        reason += early ? "before " + IntToStr(*range->from) : "after " + IntToStr(*range->to);
    reasons.push_back(std::move(reason));
}

void checkVictory(std::optional<VictoryRule> rule, const SaveIdentity& identity,
                  std::vector<std::string>& reasons) {
    if (!rule) return;
    if (identity.state == GameState::Unknown) {
        reasons.push_back("victory unknown");
    } else if (identity.state == GameState::Running) {
        reasons.push_back("no victory stored");
    } else if (*rule == VictoryRule::Human) {
        if (!identity.winner)
            reasons.push_back("winner unknown");
        else if (!identity.humanPlayerBits)
            reasons.push_back("human players unknown");
        else if ((*identity.humanPlayerBits >> *identity.winner & 1u) == 0)
            reasons.push_back("won by player " + IntToStr(*identity.winner) +
                              ", not by a human player");
    }
}

// The moment of the game: the turn as stored, and the year as the save's facts give it. A
// scale in months or weeks gives none, and a turn beyond the calendar has turn 0's year in
// the facts, which is not that turn's: the year is unknown then.
std::vector<std::string> momentReasons(const SaveMoment& moment, const SaveReading& reading) {
    std::vector<std::string> reasons;
    const SaveFacts& facts = reading.facts;
    checkRange("turn", facts.gameRecord, facts.turnAsRead, moment.turn, reasons);
    const std::optional<Wording> beyond = yearNote(facts);
    if (moment.year && beyond)
        reasons.push_back("year unknown (" + std::string(beyond->english) + ')');
    else
        checkRange("year", facts.gameRecord && facts.year, facts.year.value_or(0), moment.year,
                   reasons);
    checkVictory(moment.victory, reading.identity, reasons);
    return reasons;
}

// Which of the saves asked for this one is; when none, one reason: "not a save the profile
// asks for: 4000 BC (year -3950, not -4000) or after the victory (no victory stored)".
std::vector<std::string> checkAskedSaves(const std::vector<AskedSave>& saves,
                                         const SaveReading& reading,
                                         std::vector<std::string>& reasons) {
    std::vector<std::string> matched;
    std::vector<std::string> misses;
    for (const AskedSave& save : saves) {
        const std::vector<std::string> missed = momentReasons(save.moment, reading);
        if (missed.empty()) {
            matched.push_back(save.name);
            continue;
        }
        std::string miss = save.name + " (";
        for (std::size_t i = 0; i < missed.size(); ++i)
            miss += (i > 0 ? " and " : "") + missed[i];
        misses.push_back(miss + ')');
    }
    if (matched.empty() && !saves.empty())
        reasons.push_back("not a save the profile asks for: " + alternatives(misses));
    return matched;
}

}  // namespace

ProfileVerdict checkProfile(const CompetitionProfile& profile, const SaveReading& reading) {
    const SaveIdentity& identity = reading.identity;
    ProfileVerdict verdict;
    verdict.name = profile.name;
    std::vector<std::string>& reasons = verdict.reasons;

    checkVersion(identity.version, profile.versions, reasons);
    checkLevel("difficulty", identity.difficulty, identity.difficultyName, profile.difficulties,
               kStandardDifficultyNames, reasons);
    checkLevel("map size", identity.worldSize, identity.worldSizeName, profile.mapSizes,
               kStandardWorldSizeNames, reasons);

    if (profile.minPlayers) {
        if (!identity.players)
            reasons.push_back("players unknown");
        else if (*identity.players < *profile.minPlayers)
            reasons.push_back(IntToStr(*identity.players) + " players, fewer than " +
                              IntToStr(*profile.minPlayers));
    }

    if ((profile.requiredRules | profile.forbiddenRules) != 0) {
        if (!identity.rules) {
            reasons.push_back("rules unknown");
        } else {
            for (const RuleFlag& flag : kRuleFlags) {
                const bool on = (*identity.rules & flag.mask) != 0;
                if ((profile.requiredRules & flag.mask) && !on)
                    reasons.push_back("rule " + std::string(flag.name) + " is off");
                if ((profile.forbiddenRules & flag.mask) && on)
                    reasons.push_back("rule " + std::string(flag.name) + " is on");
            }
        }
    }

    checkOpponents(profile.minOpponents, identity, reasons);
    checkMarks(profile, identity.footprint, reasons);
    // "fingerprint" and "seed" name one start file without a name.
    if (!profile.startFiles.empty())
        verdict.startFiles = checkStartFiles(profile.startFiles, identity, reasons);
    else if (profile.fingerprint || profile.seed)
        checkStartFiles({{{}, profile.fingerprint, profile.seed}}, identity, reasons);
    for (std::string& reason : momentReasons(profile.moment, reading))
        reasons.push_back(std::move(reason));
    if (!profile.saves.empty()) verdict.saves = checkAskedSaves(profile.saves, reading, reasons);
    verdict.ok = reasons.empty();
    return verdict;
}

}  // namespace vexmoor::core

#include "core/CompetitionProfile.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/CoreError.h"
#include "core/EmbeddedRules.h"
#include "core/JsonReader.h"
#include "core/NumberText.h"
#include "core/SaveFingerprint.h"
#include "core/Utf8Text.h"

namespace vexmoor::core {

namespace {

using Kind = JsonValue::Kind;

[[noreturn]] void refuse(std::string_view key, std::string_view what) {
    throw CoreError("\"" + std::string(key) + "\": " + std::string(what));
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
        if (!known) refuse(key, "\"" + name + "\" is not a rule this program reads");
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
        if (choice.level == *level) return;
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

}  // namespace

CompetitionProfile parseCompetitionProfile(std::string_view json) {
    const JsonValue document = readJson(json);
    if (document.kind != Kind::Object) throw CoreError("the profile must be a JSON object");
    CompetitionProfile profile;
    bool named = false;
    for (const auto& [key, value] : document.members) {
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
            const double seed = ofKind(key, value, Kind::Number).number;
            if (!(seed >= 0 && seed <= 4294967295.0) || seed != double(std::uint32_t(seed)))
                refuse(key, "must be a whole number from 0 to 4294967295");
            profile.seed = std::uint32_t(seed);
        } else {
            throw CoreError("unknown key \"" + key + "\"");
        }
    }
    if (!named) throw CoreError("the profile has no \"name\"");
    for (const RuleFlag& flag : kRuleFlags)
        if (profile.requiredRules & profile.forbiddenRules & flag.mask)
            throw CoreError("the rule \"" + std::string(flag.name) +
                            "\" is both required and forbidden");
    return profile;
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

ProfileVerdict checkProfile(const CompetitionProfile& profile, const SaveIdentity& identity) {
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

    if (profile.noFootprint) {
        const FootprintMarks marks = footprintMarks(identity.footprint);
        if (!marks.empty()) {
            std::string text = "touched by ";
            for (const std::string_view mark : marks)
                text += std::string(text.size() > 11 ? ", " : "") + std::string(mark);
            reasons.push_back(std::move(text));
        }
    }
    if (profile.fingerprint) {
        if (!identity.fingerprint)
            reasons.push_back("fingerprint unknown");
        else if (*identity.fingerprint != *profile.fingerprint)
            reasons.push_back("another game: fingerprint " +
                              fingerprintText(*identity.fingerprint) + ", not " +
                              fingerprintText(*profile.fingerprint));
    }
    if (profile.seed) {
        if (!identity.worldSeed)
            reasons.push_back("seed unknown");
        else if (*identity.worldSeed != *profile.seed)
            reasons.push_back("another map: seed " + IntToStr(*identity.worldSeed) + ", not " +
                              IntToStr(*profile.seed));
    }
    verdict.ok = reasons.empty();
    return verdict;
}

}  // namespace vexmoor::core

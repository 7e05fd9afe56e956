#include "core/CompetitionProfile.h"

#include <utility>

#include "core/CoreError.h"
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

// A text or an array of texts, none of them empty.
std::vector<std::string> texts(std::string_view key, const JsonValue& value) {
    std::vector<std::string> result;
    if (value.kind == Kind::String) {
        result.push_back(value.text);
    } else if (value.kind == Kind::Array) {
        for (const JsonValue& item : value.items)
            result.push_back(ofKind(key, item, Kind::String).text);
        if (result.empty()) refuse(key, "must name at least one value");
    } else {
        refuse(key, "must be a string or an array of strings");
    }
    for (const std::string& text : result)
        if (text.empty()) refuse(key, "holds an empty name");
    return result;
}

bool isVersionText(std::string_view text) {
    const std::size_t point = text.find('.');
    if (point == 0 || point == std::string_view::npos || point + 1 == text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (i != point && (text[i] < '0' || text[i] > '9')) return false;
    return text.size() <= 12;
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

bool sameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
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

// Checks one named setting against the values a profile allows.
void checkChoice(std::string_view what, const std::optional<std::string>& actual,
                 const std::vector<std::string>& allowed, bool ignoreCase,
                 std::vector<std::string>& reasons) {
    if (allowed.empty()) return;
    if (!actual) {
        reasons.push_back(std::string(what) + " unknown");
        return;
    }
    for (const std::string& name : allowed)
        if (ignoreCase ? sameIgnoringAsciiCase(name, *actual) : name == *actual) return;
    reasons.push_back(std::string(what) + ' ' + *actual + ", not " + alternatives(allowed));
}

std::optional<std::string> nameOf(const std::optional<ShortName>& name) {
    if (!name) return std::nullopt;
    return std::string(name->view());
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
            profile.versions = texts(key, value);
            for (const std::string& version : profile.versions)
                if (!isVersionText(version))
                    refuse(key, "\"" + version + "\" is not a save's version such as \"24.10\"");
        } else if (key == "difficulty") {
            profile.difficulties = texts(key, value);
        } else if (key == "mapSize") {
            profile.mapSizes = texts(key, value);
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

std::string saveVersionText(const SaveVersion& version) {
    return IntToStr(version.major) + '.' + IntToStr(version.minor);
}

ProfileVerdict checkProfile(const CompetitionProfile& profile, const SaveIdentity& identity) {
    ProfileVerdict verdict;
    verdict.name = profile.name;
    std::vector<std::string>& reasons = verdict.reasons;

    const std::optional<std::string> version =
        identity.version ? std::optional(saveVersionText(*identity.version)) : std::nullopt;
    checkChoice("version", version, profile.versions, false, reasons);
    checkChoice("difficulty", nameOf(identity.difficultyName), profile.difficulties, true, reasons);
    checkChoice("map size", nameOf(identity.worldSizeName), profile.mapSizes, true, reasons);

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

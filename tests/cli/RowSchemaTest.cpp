// The JSON Schema of a report row (docs/report-row.schema.json) against what the program
// writes: every row of `report --json` in its forms (loaded, not loaded, judged as a series,
// with a profile, with an error of the reload control) is valid, the schema names exactly
// the keys the core writes, and rows with a fault are not valid.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <cmath>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/report/ReportRow.h"
#include "core/util/CoreError.h"
#include "core/util/JsonReader.h"

using namespace vexmoor::core;

namespace {

const QString kTestData = QStringLiteral(VEXMOOR_TEST_DATA_DIR);

// The keywords of JSON Schema (draft 2020-12) that the row's schema uses, checked as the
// standard says. A keyword the check does not know fails, so the schema never claims more
// than the test checks.
class SchemaCheck {
  public:
    explicit SchemaCheck(const JsonValue& schema) : schema_(schema) {}

    // The faults of value, one text each; none when it is valid.
    std::vector<std::string> faults(const JsonValue& value) {
        faults_.clear();
        check(schema_, value, "row");
        return faults_;
    }

  private:
    static const JsonValue* member(const JsonValue& object, std::string_view key) {
        for (const JsonMember& m : object.members)
            if (m.first == key) return &m.second;
        return nullptr;
    }

    static bool isType(const JsonValue& value, std::string_view type) {
        using Kind = JsonValue::Kind;
        if (type == "integer")
            return value.kind == Kind::Number && std::floor(value.number) == value.number;
        if (type == "number") return value.kind == Kind::Number;
        return (type == "null" && value.kind == Kind::Null) ||
               (type == "boolean" && value.kind == Kind::Bool) ||
               (type == "string" && value.kind == Kind::String) ||
               (type == "array" && value.kind == Kind::Array) ||
               (type == "object" && value.kind == Kind::Object);
    }

    static bool same(const JsonValue& a, const JsonValue& b) {
        if (a.kind != b.kind) return false;
        switch (a.kind) {
            case JsonValue::Kind::Null:
                return true;
            case JsonValue::Kind::Bool:
                return a.flag == b.flag;
            case JsonValue::Kind::Number:
                return a.number == b.number;
            case JsonValue::Kind::String:
                return a.text == b.text;
            default:
                return false;  // the schema's enums hold no arrays or objects
        }
    }

    void fault(const std::string& path, const std::string& text) {
        faults_.push_back(path + ": " + text);
    }

    void check(const JsonValue& schema, const JsonValue& value, const std::string& path) {
        for (const JsonMember& keyword : schema.members) {
            const std::string& name = keyword.first;
            const JsonValue& rule = keyword.second;
            if (name == "$schema" || name == "title" || name == "description") continue;
            if (name == "type") {
                bool any = false;
                if (rule.kind == JsonValue::Kind::String) any = isType(value, rule.text);
                for (const JsonValue& type : rule.items)
                    any = any || isType(value, type.text);
                if (!any) fault(path, "not of the type the schema gives");
            } else if (name == "enum") {
                bool any = false;
                for (const JsonValue& allowed : rule.items)
                    any = any || same(value, allowed);
                if (!any) fault(path, "not one of the values the schema allows");
            } else if (name == "pattern") {
                if (value.kind == JsonValue::Kind::String &&
                    !std::regex_search(value.text, std::regex(rule.text)))
                    fault(path, "'" + value.text + "' does not match " + rule.text);
            } else if (name == "minimum") {
                if (value.kind == JsonValue::Kind::Number && value.number < rule.number)
                    fault(path, "below the minimum");
            } else if (name == "items") {
                for (std::size_t i = 0; i < value.items.size(); ++i)
                    check(rule, value.items[i], path + "[" + std::to_string(i) + "]");
            } else if (name == "required") {
                if (value.kind != JsonValue::Kind::Object) continue;
                for (const JsonValue& key : rule.items)
                    if (!member(value, key.text)) fault(path, "no " + key.text);
            } else if (name == "dependentRequired") {
                if (value.kind != JsonValue::Kind::Object) continue;
                for (const JsonMember& dependency : rule.members)
                    if (member(value, dependency.first))
                        for (const JsonValue& key : dependency.second.items)
                            if (!member(value, key.text))
                                fault(path, "has " + dependency.first + " but no " + key.text);
            } else if (name == "anyOf") {
                const std::vector<std::string> kept = faults_;
                bool any = false;
                for (const JsonValue& alternative : rule.items) {
                    faults_.clear();
                    check(alternative, value, path);
                    any = any || faults_.empty();
                }
                faults_ = kept;
                if (!any) fault(path, "none of the alternatives (anyOf) holds");
            } else if (name == "properties" || name == "additionalProperties") {
                if (value.kind != JsonValue::Kind::Object || name == "additionalProperties")
                    continue;
                const JsonValue* more = member(schema, "additionalProperties");
                for (const JsonMember& m : value.members) {
                    if (const JsonValue* property = member(rule, m.first))
                        check(*property, m.second, path + "." + m.first);
                    else if (more && more->kind == JsonValue::Kind::Bool && !more->flag)
                        fault(path, "a key the schema does not name: " + m.first);
                    else if (more && more->kind == JsonValue::Kind::Object)
                        check(*more, m.second, path + "." + m.first);
                }
            } else {
                fault(path, "the schema uses " + name + ", which this check does not know");
            }
        }
        // additionalProperties without properties: every member is an additional one.
        const JsonValue* more = member(schema, "additionalProperties");
        if (more && !member(schema, "properties") && value.kind == JsonValue::Kind::Object &&
            more->kind == JsonValue::Kind::Object)
            for (const JsonMember& m : value.members)
                check(*more, m.second, path + "." + m.first);
    }

    const JsonValue& schema_;
    std::vector<std::string> faults_;
};

JsonValue readSchema() {
    QFile file(QStringLiteral(VEXMOOR_ROW_SCHEMA));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << VEXMOOR_ROW_SCHEMA;
    return readJson(file.readAll().toStdString());
}

// The rows of `vexmoor report --json` with arguments, one JSON text each.
std::vector<std::string> reportRows(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VEXMOOR_EXECUTABLE), QStringList{"report", "--json"} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    std::vector<std::string> rows;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n'))
        if (!line.isEmpty()) rows.push_back(line.toStdString());
    return rows;
}

}  // namespace

TEST(RowSchema, EveryFormOfARowIsValid) {
    const JsonValue schema = readSchema();
    SchemaCheck check(schema);
    const QString saves = kTestData + "/civ3-saves/";
    const QString profile = QStringLiteral(VEXMOOR_PROFILES_DIR "/conquests-1.22-deity.json");
    // Profiles whose verdicts name the start files and the saves matched.
    const QString classes = QStringLiteral(VEXMOOR_PROFILES_DIR "/cotm162-three-classes.json");
    const QString hallOfFame = QStringLiteral(VEXMOOR_PROFILES_DIR "/hall-of-fame-conquests.json");
    const QStringList runs[] = {
        {saves, saves + "missing.sav"},
        {"--series", "--profile", profile, saves, saves + "cotm162.SAV", saves + "missing.sav"},
        {"--profile", classes, saves},
        {"--profile", hallOfFame, saves},
        // Not a save, and a reload control that cannot judge it: an error beside the facts.
        {"--sessions", "1e18", kTestData + "/implode-vectors/aiai.txt"},
    };
    std::set<std::string> keysSeen;
    for (const QStringList& arguments : runs) {
        const std::vector<std::string> rows = reportRows(arguments);
        ASSERT_FALSE(rows.empty()) << arguments.join(' ').toStdString();
        for (const std::string& row : rows) {
            const JsonValue value = readJson(row);
            for (const JsonMember& m : value.members)
                keysSeen.insert(m.first);
            const std::vector<std::string> faults = check.faults(value);
            EXPECT_TRUE(faults.empty()) << row << "\n" << testing::PrintToString(faults);
        }
    }
    // Every key the core writes appeared in some row.
    std::string keys = csvHeader(ProfileColumn::Shown, SeriesColumns::Shown);
    keys.pop_back();
    for (std::size_t at = 0; at <= keys.size();) {
        const std::size_t end = std::min(keys.find(',', at), keys.size());
        EXPECT_TRUE(keysSeen.count(keys.substr(at, end - at))) << keys.substr(at, end - at);
        at = end + 1;
    }
}

// The schema names each key the core writes (kFields, as the CSV header lists them), and
// no other: a new key of the report is described here too.
TEST(RowSchema, NamesEveryKeyOfTheCore) {
    const JsonValue schema = readSchema();
    std::set<std::string> named;
    for (const JsonMember& m : schema.members)
        if (m.first == "properties")
            for (const JsonMember& property : m.second.members)
                named.insert(property.first);
    std::string header = csvHeader(ProfileColumn::Shown, SeriesColumns::Shown);
    header.pop_back();
    std::set<std::string> written;
    for (std::size_t at = 0; at <= header.size();) {
        const std::size_t end = std::min(header.find(',', at), header.size());
        written.insert(header.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_EQ(named, written);
}

// Rows with a fault of each kind are refused, so the valid rows above say something.
TEST(RowSchema, RefusesRowsWithAFault) {
    const JsonValue schema = readSchema();
    SchemaCheck check(schema);
    const std::vector<std::string> rows = reportRows({kTestData + "/civ3-saves/unc-test.sav"});
    ASSERT_EQ(rows.size(), 1u);
    const std::string row = rows[0];
    ASSERT_TRUE(check.faults(readJson(row)).empty());
    const auto replaced = [&](const std::string& from, const std::string& to) {
        const std::size_t at = row.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? row
                                       : row.substr(0, at) + to + row.substr(at + from.size());
    };
    const std::string cases[] = {
        replaced(R"("turn":258,)", ""),                       // a key of a loaded save left out
        replaced(R"("turn":258)", R"("turn":"258")"),         // a number as text
        replaced(R"("turn":258)", R"("turn":258.5)"),         // not a whole number
        replaced(R"("light":"green")", R"("light":"blue")"),  // no such light
        replaced(R"("fingerprint":"20c443559b2f43f5")", R"("fingerprint":"20C4")"),
        replaced(R"("file":)", R"("extra":1,"file":)"),  // a key the schema does not name
        replaced(R"("rules":{"dominationVictory":true)", R"("rules":{"dominationVictory":1)"),
        replaced(R"("footprint":[])", R"("footprint":[1])"),
        replaced(R"("players":4)", R"("players":-4)"),
        R"({"turn":1})",        // no file
        R"({"file":"a.sav"})",  // neither fileTime nor error
    };
    for (const std::string& faulty : cases)
        EXPECT_FALSE(check.faults(readJson(faulty)).empty()) << faulty;
    // The time without its offset from UTC, as earlier versions wrote it.
    const std::string local = std::regex_replace(
        row, std::regex(R"re(("fileTime":"[^"]*?)(Z|[+-][0-9]{2}:[0-9]{2})")re"), "$1\"");
    ASSERT_NE(local, row);
    EXPECT_FALSE(check.faults(readJson(local)).empty()) << local;
}

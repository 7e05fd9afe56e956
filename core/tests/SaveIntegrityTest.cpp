// The integrity verdict of real saves that were cut, extended, replaced by text or touched by
// a tool, as the report's row carries it in every form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/ReportRow.h"
#include "core/SaveImage.h"
#include "core/SaveIntegrity.h"

namespace vexmoor::core {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes fileBytes(const char* name) {
    const auto path = std::filesystem::path(VEXMOOR_TEST_DATA_DIR) / "civ3-saves" / name;
    std::ifstream file(path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(file), {});
}

struct Loaded {
    SaveReading reading;
    bool losesInput = false;
};

Loaded load(SaveImage& image, const Bytes& bytes) {
    image.readBytes("t.sav", bytes.data(), std::int64_t(bytes.size()), 0);
    image.commitLoad();
    return {readSave(image.data(), image.size(), image.decodeOutcome()),
            imageLosesInput(image.decodeOutcome())};
}

TEST(SaveIntegrityTest, CutExtendedForeignAndToolTouchedSaves) {
    const auto image = std::make_unique<SaveImage>();
    const Bytes whole = fileBytes("cotm162.SAV");
    ASSERT_GT(whole.size(), 200'000u);
    const auto cut = [&](std::size_t size) { return Bytes(whole.begin(), whole.begin() + size); };
    Bytes withTail = whole;
    withTail.insert(withTail.end(), {'t', 'a', 'i', 'l'});
    load(*image, whole);
    Bytes expanded(image->data(), image->data() + image->size());
    Bytes powerbar = expanded;
    const auto game =
        std::size_t(readSave(image->data(), image->size(), std::nullopt).identity.gameRecord);
    powerbar[game + 116] = 200;  // the byte the Powerbar tool sets in the GAME record
    const std::string text = "Not a save at all, only text.\n";

    struct Case {
        const char* name;
        Bytes bytes;
        Integrity integrity;
        bool losesInput;
        std::string footprint;  // as the CSV writes it
    };
    const Case cases[] = {
        {"the whole compressed save", whole, Integrity::Ok, false, ""},
        {"its expanded image", expanded, Integrity::Ok, false, ""},
        {"cut after its header bytes", cut(2), Integrity::Truncated, true, ""},
        {"cut at 1 KB", cut(1024), Integrity::Truncated, true, ""},
        {"cut at 100 KB", cut(100'000), Integrity::Truncated, true, ""},
        {"cut one byte short", cut(whole.size() - 1), Integrity::Truncated, true, ""},
        {"with bytes after its end", withTail, Integrity::ExtraBytes, true, ""},
        {"a text file", Bytes(text.begin(), text.end()), Integrity::NotCiv3, false, ""},
        {"expanded, cut before its GAME record", Bytes(expanded.begin(), expanded.begin() + 600),
         Integrity::NoGameRecord, false, ""},
        {"with the Powerbar byte set", powerbar, Integrity::Ok, false, "Powerbar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(*image, c.bytes);
        EXPECT_EQ(loaded.reading.integrity, c.integrity);
        EXPECT_EQ(loaded.losesInput, c.losesInput);

        const ReportRow row = judgedRow("t.sav", "t", loaded.reading, ReloadParameters{});
        const std::string verdict(integrityText(c.integrity));
        EXPECT_NE(jsonLine(row).find("\"integrity\":\"" + verdict + "\""), std::string::npos);
        EXPECT_NE(csvLine(row).find("," + verdict + ","), std::string::npos);
        EXPECT_NE(csvLine(row).find("," + c.footprint + ",\n"), std::string::npos) << csvLine(row);
        // The light's cell is never a plain colour for what is not a whole save.
        const std::vector<std::string> cells = tableCells(row, ".");
        const bool plainLight = cells[9] == "green" || cells[9] == "yellow" || cells[9] == "red";
        EXPECT_EQ(plainLight, c.integrity == Integrity::Ok) << cells[9];
    }
}

}  // namespace
}  // namespace vexmoor::core

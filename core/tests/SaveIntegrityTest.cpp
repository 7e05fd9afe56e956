// The integrity verdict of real saves that were cut, extended, replaced by text or touched by
// a tool, as the report's row carries it in every form.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/format/SaveImage.h"
#include "core/format/SaveIntegrity.h"
#include "core/report/ReportRow.h"
#include "core/tests/ChangedSaves.h"
#include "core/tests/decoder/StormCodec.h"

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

// Plain saves cut inside the RPLS section's list: the count in the section's header and the
// records that should follow tell them from whole saves, while the reload count alone can
// read a plausible number from the records before the cut.
TEST(SaveIntegrityTest, PlainSavesCutInsideTheirReloadRecords) {
    const auto image = std::make_unique<SaveImage>();
    load(*image, fileBytes("cotm162.SAV"));
    const Bytes expanded(image->data(), image->data() + image->size());
    const Bytes unc = fileBytes("unc-test.sav");
    const auto find = [](const Bytes& bytes, std::string_view tag, std::size_t from = 0) {
        return std::size_t(std::search(bytes.begin() + from, bytes.end(), tag.begin(), tag.end()) -
                           bytes.begin());
    };
    const std::size_t rpls = find(expanded, "RPLS");
    const std::size_t afterList = find(expanded, "PEER", rpls) - 4;  // a zero word, then PEER
    ASSERT_EQ(rpls, 2'525'883u);
    const auto cut = [](const Bytes& bytes, std::size_t size) {
        return Bytes(bytes.begin(), bytes.begin() + size);
    };
    Bytes countsOneMore = expanded;
    ++countsOneMore[rpls + 4];
    Bytes unknownRecord = expanded;
    unknownRecord[find(expanded, "RPLT", afterList - 400) + 3] = 'X';

    struct Case {
        const char* name;
        Bytes bytes;
        Integrity integrity;
        std::int32_t reloads;
    };
    const Case cases[] = {
        {"expanded, whole", expanded, Integrity::Ok, 197},
        {"plain, whole", unc, Integrity::Ok, 4},
        {"cut among the first turn records", cut(expanded, 2'526'064), Integrity::Truncated, 9},
        {"cut inside the tag's count", cut(expanded, rpls + 6), Integrity::Truncated, -1},
        {"cut after the first event record", cut(expanded, rpls + 8 + 17 * 198 + 19),
         Integrity::Truncated, 197},
        {"cut inside the last record", cut(expanded, afterList - 3), Integrity::Truncated, 197},
        {"cut at the list's end", cut(expanded, afterList), Integrity::Truncated, 197},
        {"cut inside the PEER section", cut(expanded, afterList + 8), Integrity::Truncated, 197},
        {"counting one more turn record", countsOneMore, Integrity::Truncated, 197},
        {"a record of unknown type", unknownRecord, Integrity::Truncated, 197},
        {"plain, cut inside an event's text", cut(unc, unc.size() - 40), Integrity::Truncated, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(*image, c.bytes);
        EXPECT_EQ(loaded.reading.integrity, c.integrity);
        EXPECT_EQ(loaded.reading.facts.reloads, c.reloads);
        EXPECT_FALSE(loaded.losesInput);  // a plain file: the image is all of it
    }
}

// Whole saves as the game writes them, known by their structure to the end: a game's first
// save (a list of one turn record and no event), a city renamed "RPLS" before the section,
// the C3X trailer; and every cut of their last bytes and every padding, which are not.
TEST(SaveIntegrityTest, WholeSavesToTheirEnd) {
    using namespace testing;
    const auto image = std::make_unique<SaveImage>();
    const Bytes unc = realSaveImage("unc-test.sav");
    const Bytes cotm = realSaveImage("cotm162.SAV");
    const Bytes first = firstTurnSave(unc);
    ASSERT_EQ(first.size() - reloadSectionOf(first), 61u);
    const Bytes trailer = withC3xTrailer(unc, 18'900);
    const Bytes renamed = renamedCity(cotm, "Constantinople", "RPLS");
    ASSERT_LT(find(renamed, "RPLS"), reloadSectionOf(cotm));

    struct Case {
        const char* name;
        Bytes bytes;
        std::int32_t reloads;
    };
    const Case whole[] = {
        {"unc-test", unc, 4},
        {"cotm162 expanded", cotm, 197},
        {"a game's first save", first, 0},
        {"with a C3X trailer", trailer, 4},
        {"the capital renamed RPLS", renamed, 197},
        {"a city of unc-test renamed RPLS", renamedCity(unc, "Karakorum", "RPLS"), 4},
        {"the first save with a C3X trailer", withC3xTrailer(first, 100), 0},
    };
    for (const Case& c : whole) {
        SCOPED_TRACE(c.name);
        const Loaded loaded = load(*image, c.bytes);
        EXPECT_EQ(loaded.reading.integrity, Integrity::Ok);
        EXPECT_EQ(loaded.reading.facts.reloads, c.reloads);
        // Its last 80 bytes cut one by one (the first save's up to its section's tag), and
        // bytes after its end.
        const std::size_t cuts =
            std::min<std::size_t>(80, c.bytes.size() - find(c.bytes, "RPLS") - 4);
        for (std::size_t n = 1; n <= cuts; ++n)
            ASSERT_EQ(load(*image, cutBy(c.bytes, n)).reading.integrity, Integrity::Truncated)
                << "cut by " << n;
        const std::string turns(4096, 'T');
        for (const std::string_view tail :
             {std::string_view("\0", 1), std::string_view("tail"), std::string_view(turns)})
            EXPECT_EQ(load(*image, padded(c.bytes, tail)).reading.integrity, Integrity::ExtraBytes)
                << tail.size() << " bytes after";
    }

    // The trailer cut anywhere, or a whole one with bytes after it; without it at all, the
    // save the game wrote before the patch added to it.
    for (const std::size_t n : {100u, 18'000u, 18'911u, 18'913u})
        EXPECT_EQ(load(*image, cutBy(trailer, n)).reading.integrity, Integrity::Truncated) << n;
    EXPECT_EQ(load(*image, cutBy(trailer, 4 + 18'900 + 4 + 4)).reading.integrity, Integrity::Ok);
    EXPECT_EQ(load(*image, padded(trailer, std::string(500, '\0'))).reading.integrity,
              Integrity::ExtraBytes);
    // Bytes that open as a trailer but are none read as a trailer cut short.
    const std::string_view falseTrailer(
        "\x22"
        "C3Xx\x05\0\0\0\x22"
        "C3X",
        13);
    EXPECT_EQ(load(*image, padded(unc, falseTrailer)).reading.integrity, Integrity::Truncated);
}

// The verdict is one for plain saves and streams: bytes after the end of a save read "extra
// bytes" either way; a stream of exactly the most an image holds is whole.
TEST(SaveIntegrityTest, StreamsAndPlainSavesAlike) {
    using namespace testing;
    const auto image = std::make_unique<SaveImage>();
    const Bytes unc = realSaveImage("unc-test.sav");
    const Bytes tailed = padded(unc, "tail");
    EXPECT_EQ(load(*image, tailed).reading.integrity, Integrity::ExtraBytes);
    EXPECT_EQ(load(*image, testkit::stormImplode(tailed)).reading.integrity, Integrity::ExtraBytes);
    EXPECT_EQ(load(*image, padded(testkit::stormImplode(unc), "tail")).reading.integrity,
              Integrity::ExtraBytes);

    // Filler inside the save, before its TUTR section, makes it exactly 12,000,000 bytes.
    Bytes largest = unc;
    const std::size_t tutorial = find(largest, "TUTR", gameRecordOf(largest));
    largest.insert(largest.begin() + std::ptrdiff_t(tutorial),
                   std::size_t(kMaxDecodedSize) - largest.size(), 0);
    const Bytes stream = testkit::stormImplode(largest);
    const Loaded loaded = load(*image, stream);
    EXPECT_EQ(image->size(), kMaxDecodedSize);
    EXPECT_EQ(loaded.reading.integrity, Integrity::Ok);
    EXPECT_EQ(loaded.reading.facts.reloads, 4);
    EXPECT_FALSE(loaded.losesInput);
    EXPECT_EQ(load(*image, cutBy(stream, 1)).reading.integrity, Integrity::Truncated);
}

}  // namespace
}  // namespace vexmoor::core

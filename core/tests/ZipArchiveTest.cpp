// Zip archives of saves: their structure (end records, zip64, the central directory, local
// headers), which entries are saves and in what order, and each entry read into a save
// image as its file would be, or refused with the reason where it lies or is damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/format/SaveImage.h"
#include "core/format/ZipArchive.h"
#include "core/format/ZipEntryImage.h"
#include "core/tests/decoder/RealSaves.h"
#include "core/util/CoreError.h"
#include "tests/support/ZipBuilder.h"

namespace vexmoor::core {
namespace {

using testing::ZipBuilder;
using testing::ZipItem;

// An archive in memory, read as the command reads a file.
ZipArchiveReader readerOf(const std::string& archive) {
    return [&archive](std::uint64_t offset, std::uint8_t* to, std::size_t length) {
        if (offset >= archive.size()) return std::size_t(0);
        const std::size_t n = std::min<std::size_t>(length, archive.size() - offset);
        if (n > 0) std::memcpy(to, archive.data() + offset, n);
        return n;
    };
}

ZipDirectory directoryOf(const std::string& archive) {
    return readZipArchive(readerOf(archive), archive.size());
}

std::string directoryError(const std::string& archive) {
    try {
        directoryOf(archive);
    } catch (const CoreError& e) {
        return e.message();
    }
    return "read";
}

std::string realSave(const char* name) {
    for (const testkit::RealSave& save :
         testkit::readRealSaves(VEXMOOR_TEST_DATA_DIR "/civ3-saves"))
        if (save.name == name) return std::string(save.stored.begin(), save.stored.end());
    ADD_FAILURE() << "no " << name;
    return {};
}

// The image an entry gives, or the error.
struct Loaded {
    std::string image;
    std::string error;
    bool compressed = false;
};

Loaded load(const std::string& archive, const ZipEntry& entry) {
    const auto image = std::make_unique<SaveImage>();
    try {
        readZipEntry(*image, "a.zip/" + entry.name, entry, readerOf(archive), 1234);
    } catch (const CoreError& e) {
        return {{}, e.message()};
    }
    image->commitLoad();
    EXPECT_EQ(image->fileTime(), 1234);
    return {std::string(reinterpret_cast<const char*>(image->data()), std::size_t(image->size())),
            {},
            image->decodeOutcome().has_value()};
}

std::string imageOf(const std::string& file) {
    const auto image = std::make_unique<SaveImage>();
    image->readBytes("file", reinterpret_cast<const std::uint8_t*>(file.data()),
                     std::int64_t(file.size()), 0);
    image->commitLoad();
    return std::string(reinterpret_cast<const char*>(image->data()), std::size_t(image->size()));
}

// The real saves stored and deflated, in folders, beside what is no save: the saves come
// folder by folder in byte order, and each gives the image its file gives.
TEST(ZipArchiveTest, ReadsTheSavesOfEachFolderAsItsFilesWouldBe) {
    const std::string cotm = realSave("cotm162.SAV");  // compressed
    const std::string unc = realSave("unc-test.sav");  // plain
    for (const bool zip64 : {false, true}) {
        ZipBuilder builder;
        builder.add({.name = "player2/", .data = "", .deflated = false})
            .add({.name = "player2/b.SAV", .data = cotm, .deflated = false})
            .add({.name = "readme.txt", .data = "rules"})
            .add({.name = "player2/a.sav", .data = unc, .unixTime = 1262304000})
            .add({.name = "start.SAV", .data = unc, .deflated = false})
            .add({.name = "player10/x.sav", .data = cotm})
            .add({.name = "player2.sav/", .data = ""})
            .prefix("MZ a program that unpacks")
            .comment("submitted saves");
        if (zip64) builder.zip64();
        const std::string archive = builder.bytes();
        const ZipDirectory directory = directoryOf(archive);
        EXPECT_EQ(directory.fault, "");
        ASSERT_EQ(directory.entries.size(), 7u);
        std::vector<std::string> names;
        for (const ZipSave& save : savesInZip(directory))
            names.push_back(std::string(save.folder) + "|" + directory.entries[save.entry].name);
        EXPECT_EQ(names,
                  (std::vector<std::string>{"|start.SAV", "player10/|player10/x.sav",
                                            "player2/|player2/a.sav", "player2/|player2/b.SAV"}));
        const ZipEntry& a = directory.entries[3];
        EXPECT_EQ(a.modified, 1262304000);
        EXPECT_EQ(directory.entries[1].modified, std::nullopt);
        EXPECT_EQ(a.dosTime.year, 2009);
        EXPECT_EQ(a.dosTime.month, 4);
        EXPECT_EQ(a.dosTime.day, 14);
        EXPECT_EQ(a.dosTime.hour, 11);
        EXPECT_EQ(a.dosTime.minute, 16);
        for (const std::size_t i : {1u, 3u, 4u, 5u}) {
            const Loaded loaded = load(archive, directory.entries[i]);
            EXPECT_EQ(loaded.error, "");
            const std::string& file = i == 1 || i == 5 ? cotm : unc;
            EXPECT_TRUE(loaded.image == imageOf(file)) << directory.entries[i].name;
            EXPECT_EQ(loaded.compressed, &file == &cotm);
        }
    }
}

TEST(ZipArchiveTest, RefusesWhatIsNoArchiveOrOneSplitOrCut) {
    const std::string archive = ZipBuilder()
                                    .add({.name = "a.sav", .data = "CIV3"})
                                    .add({.name = "b.sav", .data = "x"})
                                    .bytes();
    const std::size_t end = archive.size() - 22;
    std::string split = archive;
    split[end + 4] = 1;  // the number of this disk
    std::string beyond = archive;
    beyond[end + 16] = char(0xF0);  // the directory's offset
    const std::pair<std::string, std::string> refused[] = {
        {"", "it is not a zip archive (too short)"},
        {std::string(5000, 'P'), "it is not a zip archive (no end of central directory)"},
        {archive.substr(0, end + 21), "no end of central directory"},
        {split, "it is one part of an archive split into several files"},
        {beyond, "its central directory would lie beyond the end of the archive"},
    };
    for (const auto& [bytes, message] : refused)
        EXPECT_NE(directoryError(bytes).find(message), std::string::npos) << directoryError(bytes);

    // A directory that ends early keeps the entries before, and says where it ended.
    std::string damaged = archive;
    const std::size_t second = damaged.rfind("PK\x01\x02");
    damaged[second + 1] = 'X';
    EXPECT_EQ(directoryOf(damaged).entries.size(), 1u);
    EXPECT_EQ(directoryOf(damaged).fault, "its central directory is damaged after 1 entry");
    std::string counted = archive;
    counted[end + 8] = counted[end + 10] = 3;
    EXPECT_EQ(directoryOf(counted).fault,
              "its central directory holds 2 of the 3 entries its end record counts");
}

// Entries that lie about themselves or are damaged: each is that entry's error, and the
// image stays as it was.
TEST(ZipArchiveTest, RefusesEachEntryThatLiesOrIsDamaged) {
    const std::string save = "CIV3" + std::string(5000, 'g') + "GAME";
    const std::string deflated = testing::rawDeflate(save);
    const std::string dclSave = std::string("\x00\x06", 2) + std::string(1'300'000, '\0');
    const std::string zeros(30'000'000, '\0');
    const struct {
        ZipItem item;
        std::string error;
    } cases[] = {
        {{.name = "crc.sav", .data = save, .crc = 0x12345678},
         "its bytes do not match the archive's checksum (CRC-32 "},
        {{.name = "longer.sav", .data = save, .size = save.size() + 10},
         "it expands to 5008 bytes, not the 5018 bytes the archive's directory gives"},
        {{.name = "shorter.sav", .data = save, .size = 100},
         "it expands to more than the 100 bytes the archive's directory gives"},
        // A zip bomb: 30 MB of zeros in 30 KB, its size given as 1 MB or as it is.
        {{.name = "bomb.sav", .data = zeros, .size = 1'000'000},
         "it expands to more than the 1000000 bytes"},
        {{.name = "honest-bomb.sav", .data = zeros},
         "it is too large for a plain save (30000000 bytes, at most 12000001)"},
        {{.name = "dcl.sav", .data = dclSave},
         "it is too large for a compressed save (1300002 bytes, at most 1200001)"},
        {{.name = "stored.sav", .data = save, .deflated = false, .compressedSize = 10},
         "it is stored, but its sizes differ (10 bytes and 5008 bytes)"},
        {{.name = "trailing.sav", .data = save, .stored = deflated + "more"},
         "its compressed data is " + std::to_string(deflated.size()) + " bytes, not the " +
             std::to_string(deflated.size() + 4) + " bytes the archive's directory gives"},
        {{.name = "cut.sav", .data = save, .stored = deflated.substr(0, 20)},
         "its compressed data is cut"},
        {{.name = "type3.sav", .data = save, .stored = std::string("\x07", 1)},
         "its compressed data is damaged (a block of type 3)"},
        {{.name = "secret.sav", .data = save, .flags = 1}, "it is encrypted"},
        {{.name = "bzip2.sav", .data = save, .method = 12},
         "it is compressed with method 12, not stored or deflated"},
        {{.name = "other.sav", .data = save, .localName = "other.SAV"},
         "its local header names another file"},
        {{.name = "runs-on.sav", .data = save, .compressedSize = deflated.size() + 5000},
         "its data runs into the next entry or the archive's directory"},
    };
    ZipBuilder builder;
    for (const auto& c : cases)
        builder.add(c.item);
    builder.add({.name = "last.sav", .data = save});
    builder.add({.name = "again.sav", .data = save, .sharesPrevious = true});
    const std::string archive = builder.bytes();
    const ZipDirectory directory = directoryOf(archive);
    ASSERT_EQ(directory.entries.size(), std::size(cases) + 2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string error = load(archive, directory.entries[i]).error;
        EXPECT_EQ(error.rfind("Cannot load \"a.zip/" + cases[i].item.name + "\": ", 0), 0u)
            << error;
        EXPECT_NE(error.find(cases[i].error), std::string::npos) << error;
    }
    // Two entries of one local header: a zip bomb of overlapping entries.
    for (const std::size_t i : {std::size(cases), std::size(cases) + 1})
        EXPECT_NE(load(archive, directory.entries[i]).error.find("it shares its data with another"),
                  std::string::npos);
    // A refused entry leaves the image as it was.
    const auto image = std::make_unique<SaveImage>();
    image->readBytes("before", reinterpret_cast<const std::uint8_t*>(save.data()), 4, 0);
    image->commitLoad();
    EXPECT_THROW(readZipEntry(*image, "x", directory.entries[0], readerOf(archive), 0), CoreError);
    image->commitLoad();
    EXPECT_EQ(image->size(), 4);
}

// Names are the archive's bytes: "..", absolute paths and bytes of code page 437 are kept
// as they are, and which of them are saves follows the name after the last '/'.
TEST(ZipArchiveTest, NamesAreKeptAsStored) {
    const std::string archive = ZipBuilder()
                                    .add({.name = "../../etc/x.sav", .data = "CIV3"})
                                    .add({.name = "/abs/y.SAV", .data = "CIV3"})
                                    .add({.name = "\x8e\x94\x81.sav", .data = "CIV3"})
                                    .add({.name = "notes.sav.txt", .data = "CIV3"})
                                    .add({.name = "dir.sav/", .data = ""})
                                    .bytes();
    const ZipDirectory directory = directoryOf(archive);
    std::vector<std::string> names;
    for (const ZipSave& save : savesInZip(directory))
        names.push_back(directory.entries[save.entry].name);
    EXPECT_EQ(names,
              (std::vector<std::string>{"\x8e\x94\x81.sav", "../../etc/x.sav", "/abs/y.SAV"}));
    EXPECT_EQ(load(archive, directory.entries[0]).image, "CIV3");
}

}  // namespace
}  // namespace vexmoor::core

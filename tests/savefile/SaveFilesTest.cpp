#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <QByteArray>
#include <QString>

#include <cstring>
#include <ctime>

#include "common/AppError.h"
#include "core/format/SaveImage.h"
#include "savefile/FilePath.h"
#include "savefile/SaveFiles.h"
#include "tests/support/FileTesting.h"

namespace vexmoor {
namespace {

using testing::contents;
using testing::imageBytes;
using testing::Scratch;
using testing::setModified;
using testing::statusOf;

// ABCCCCC: three literals, a copy of length 4 at distance 1, the end code.
const QByteArray kCompressed = QByteArray::fromHex(
    "0006820819"
    "9a81807f");

// "Сохр.SAV" in CP1251, as unpacked from an old Windows zip: not valid UTF-8.
const QByteArray kCp1251Name("\xD1\xEE\xF5\xF0.SAV");

QString message(const char* what, const QByteArray& path, const QString& reason) {
    return QStringLiteral("Cannot %1 \"%2\": %3").arg(what, displayPath(path), reason);
}

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class SaveFilesTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qputenv("TZ", "Europe/Berlin");  // summer and winter time, so offsets differ by date
        tzset();
    }

    // Expects a load to fail with message, leaving the image as it was.
    void expectLoadFails(const QByteArray& path, const QString& expected) {
        const QByteArray before = imageBytes(image_);
        const std::int64_t timeBefore = image_.fileTime();
        try {
            LoadSaveFile(image_, path);
            ADD_FAILURE() << "load of " << path.constData() << " succeeded";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), expected);
        }
        EXPECT_EQ(imageBytes(image_), before);
        EXPECT_EQ(image_.fileTime(), timeBefore);
    }

    // Expects a store to fail with message, creating nothing in the scratch folder.
    void expectStoreFails(const QByteArray& path, const QString& expected) {
        const QList<QByteArray> before = scratch_.names();
        try {
            StoreSaveFile(image_, path);
            ADD_FAILURE() << "store to " << path.constData() << " succeeded";
        } catch (const AppError& e) {
            EXPECT_EQ(e.message(), expected);
        }
        EXPECT_EQ(scratch_.names(), before);
    }

    Scratch scratch_;
    core::SaveImage image_;
};

TEST_F(SaveFilesTest, OnlyTheHeader0006IsExpanded) {
    struct Case {
        const char* name;
        QByteArray file;
        QByteArray image;
    };
    const Case cases[] = {
        {"compressed", kCompressed, "ABCCCCC"},
        {"header 00 04", QByteArray::fromHex("00040102"), QByteArray::fromHex("00040102")},
        {"header 00 05", QByteArray::fromHex("00058208"), QByteArray::fromHex("00058208")},
        {"header 01 06", QByteArray::fromHex("01068208"), QByteArray::fromHex("01068208")},
        {"header 06 00", QByteArray::fromHex("06008208"), QByteArray::fromHex("06008208")},
        {"empty", QByteArray(), QByteArray()},
        {"one byte 00", QByteArray(1, '\0'), QByteArray(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadSaveFile(image_, scratch_.write(c.name, c.file));
        EXPECT_EQ(imageBytes(image_), c.image);
    }
}

TEST_F(SaveFilesTest, FilesUpToTheCapacitiesLoadWhole) {
    QByteArray plain(core::kImageCapacity, 'x');
    plain[core::kImageCapacity - 1] = 'z';
    LoadSaveFile(image_, scratch_.write("full.sav", plain));
    EXPECT_EQ(image_.size(), core::kImageCapacity);
    EXPECT_EQ(image_.data()[core::kImageCapacity - 1], 'z');
    EXPECT_EQ(image_.data()[core::kImageCapacity], 0);  // the guard after the buffer

    // After the header, zero bits are literal zero bytes, one per nine bits; the 7 bits
    // left at the end start one more literal, completed by the end-of-input value.
    QByteArray compressed(core::kInputCapacity, '\0');
    compressed[1] = '\x06';
    LoadSaveFile(image_, scratch_.write("full-compressed.sav", compressed));
    EXPECT_EQ(image_.size(), (core::kInputCapacity - 2) * 8 / 9 + 1);
    EXPECT_EQ(image_.data()[image_.size() - 1], 0xC0);
}

TEST_F(SaveFilesTest, FilesThatCannotBeLoadedChangeNothing) {
    LoadSaveFile(image_, scratch_.write("good.sav", kCompressed));
    QByteArray tooLargeCompressed(core::kInputCapacity + 1, '\0');
    tooLargeCompressed[1] = '\x06';
    const QByteArray unreadable = scratch_.write("unreadable.sav", "secret");
    ASSERT_EQ(chmod(unreadable.constData(), 0), 0);
    // Without a writer, a FIFO would block an open that waits for one.
    const QByteArray fifo = scratch_.path("fifo.sav");
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);

    const QByteArray missing = scratch_.path("missing.sav");
    expectLoadFails(missing, message("open", missing, reason(ENOENT)));
    expectLoadFails(scratch_.folder(), message("load", scratch_.folder(), "it is a folder"));
    expectLoadFails(fifo, message("load", fifo, "it is not a regular file"));
    expectLoadFails("/dev/null", message("load", "/dev/null", "it is not a regular file"));
    const QByteArray big = scratch_.write("big.sav", QByteArray(core::kImageCapacity + 1, 'x'));
    expectLoadFails(big, message("load", big,
                                 "it is too large for a plain save (12000002 bytes, at most "
                                 "12000001)"));
    const QByteArray bigCompressed = scratch_.write("big-compressed.sav", tooLargeCompressed);
    expectLoadFails(bigCompressed, message("load", bigCompressed,
                                           "it is too large for a compressed save (1200002 "
                                           "bytes, at most 1200001)"));
    if (geteuid() != 0)  // root reads anything
        expectLoadFails(unreadable, message("open", unreadable, reason(EACCES)));
}

TEST_F(SaveFilesTest, ReadOnlySaveLoads) {
    const QByteArray path = scratch_.write("readonly.sav", kCompressed);
    ASSERT_EQ(chmod(path.constData(), 0444), 0);
    LoadSaveFile(image_, path);
    EXPECT_EQ(imageBytes(image_), "ABCCCCC");
}

// The instant a file was modified comes back from a load and a store, cut to an even
// second, whatever the local time of that instant (the tests run in Europe/Berlin).
TEST_F(SaveFilesTest, StoreGivesBackTheLoadedInstant) {
    struct Case {
        const char* name;
        std::int64_t seconds;
        long nanoseconds;
        std::int64_t kept;
    };
    const Case cases[] = {
        {"2004-03-14T13:07:35.6Z", 1079269655, 600'000'000, 1079269654},
        {"2004-03-14T13:07:34Z", 1079269654, 0, 1079269654},
        {"summer time, 2004-07-14T19:05:33Z", 1089831933, 0, 1089831932},
        // 02:30 local twice on 2023-10-29: first in summer time, then in winter time.
        {"first pass of the repeated hour", 1698539401, 0, 1698539400},
        {"second pass of the repeated hour", 1698543000, 0, 1698543000},
        {"the epoch", 0, 0, 0},
        {"1969-12-31T23:59:59Z", -1, 0, -2},
        {"1975, before the MS-DOS years", 168350401, 0, 168350400},
        {"2110, after them", 4418064000, 0, 4418064000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray source = scratch_.write("timed.sav", kCompressed);
        ASSERT_TRUE(setModified(source, c.seconds, c.nanoseconds));
        LoadSaveFile(image_, source);
        EXPECT_EQ(image_.fileTime(), c.kept);

        const QByteArray copy = scratch_.path("copy.sav");
        StoreSaveFile(image_, copy);
        const struct stat stored = statusOf(copy);
        EXPECT_EQ(stored.st_mtim.tv_sec, c.kept);
        EXPECT_EQ(stored.st_mtim.tv_nsec, 0);
    }
}

TEST_F(SaveFilesTest, StoreWritesTheExpandedImageThatLoadsBack) {
    const QByteArray source = scratch_.write("game.sav", kCompressed);
    LoadSaveFile(image_, source);
    EXPECT_TRUE(image_.hasLoaded());

    StoreSaveFile(image_, source);  // over the loaded file itself, as the window proposes
    core::SaveImage reloaded;
    LoadSaveFile(reloaded, source);
    EXPECT_EQ(imageBytes(reloaded), "ABCCCCC");
    EXPECT_EQ(reloaded.fileTime(), image_.fileTime());
    EXPECT_EQ(scratch_.names(), QList<QByteArray>{"game.sav"});
}

TEST_F(SaveFilesTest, StoreBeforeAnyLoadWritesAnEmptyFileWithTheTimeOfWriting) {
    EXPECT_FALSE(image_.hasLoaded());
    const QByteArray path = scratch_.path("empty.sav");
    const std::time_t before = std::time(nullptr);
    StoreSaveFile(image_, path);
    EXPECT_EQ(contents(path), "");
    EXPECT_GE(statusOf(path).st_mtim.tv_sec, before);
}

TEST_F(SaveFilesTest, FailedLoadIsNotCommittedByALaterCommit) {
    LoadSaveFile(image_, scratch_.write("first.sav", "first"));
    readSaveFile(image_, scratch_.write("second.sav", "second"));
    EXPECT_THROW(readSaveFile(image_, scratch_.path("missing.sav")), AppError);
    image_.commitLoad();
    EXPECT_EQ(imageBytes(image_), "first");
}

// What is not a regular file is refused untouched: nothing is opened on it (a FIFO opened
// for writing would block), and it is not replaced by a file (as root, /dev/null was).
TEST_F(SaveFilesTest, StoreRefusesWhatIsNotARegularFile) {
    const testing::DevNullGuard devNull;
    LoadSaveFile(image_, scratch_.write("game.sav", kCompressed));
    const QByteArray fifo = scratch_.path("fifo.sav");
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    const QByteArray folder = scratch_.path("folder.sav");
    ASSERT_EQ(mkdir(folder.constData(), 0700), 0);
    const QByteArray socketPath = scratch_.path("socket.sav");
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), qsizetype(sizeof address.sun_path));
    std::memcpy(address.sun_path, socketPath.constData(), std::size_t(socketPath.size()));
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

    expectStoreFails(fifo, message("write", fifo, "it is not a regular file"));
    expectStoreFails(socketPath, message("write", socketPath, "it is not a regular file"));
    expectStoreFails(folder, message("write", folder, "it is a folder"));
    expectStoreFails("/dev/null", message("write", "/dev/null", "it is not a regular file"));
    close(server);
    EXPECT_TRUE(S_ISFIFO(statusOf(fifo).st_mode));
    EXPECT_TRUE(S_ISCHR(statusOf("/dev/null").st_mode));

    const QByteArray noFolder = scratch_.path("no-such-folder/out.sav");
    expectStoreFails(noFolder, message("write", noFolder, reason(ENOENT)));
    if (geteuid() != 0) {  // root may replace a read-only file
        const QByteArray readOnly = scratch_.write("read-only.sav", "keep me");
        ASSERT_EQ(chmod(readOnly.constData(), 0444), 0);
        expectStoreFails(readOnly, message("write", readOnly, reason(EACCES)));
        EXPECT_EQ(contents(readOnly), "keep me");
    }
}

TEST_F(SaveFilesTest, StoreKeepsLinksAndTheModeOfTheFileItReplaces) {
    LoadSaveFile(image_, scratch_.write("game.sav", kCompressed));
    const QByteArray target = scratch_.write("target.sav", "old");
    ASSERT_EQ(chmod(target.constData(), 0640), 0);
    const QByteArray link = scratch_.path("link.sav");
    ASSERT_EQ(symlink("target.sav", link.constData()), 0);  // relative to the link's folder
    StoreSaveFile(image_, link);
    EXPECT_TRUE(S_ISLNK(statusOf(link).st_mode));
    EXPECT_EQ(contents(target), "ABCCCCC");
    EXPECT_EQ(statusOf(target).st_mode & 07777, 0640u);

    // A link to a file yet to be made makes it.
    const QByteArray dangling = scratch_.path("dangling.sav");
    ASSERT_EQ(symlink(scratch_.path("made.sav").constData(), dangling.constData()), 0);
    StoreSaveFile(image_, dangling);
    EXPECT_TRUE(S_ISLNK(statusOf(dangling).st_mode));
    EXPECT_EQ(contents(scratch_.path("made.sav")), "ABCCCCC");

    const mode_t mask = umask(022);
    umask(mask);
    const QByteArray fresh = scratch_.path("fresh.sav");
    StoreSaveFile(image_, fresh);
    EXPECT_EQ(statusOf(fresh).st_mode & 07777, 0666u & ~mask);
}

// A save named in CP1251 loads and stores under its own bytes; messages show the bytes
// that are not UTF-8 as U+FFFD.
TEST_F(SaveFilesTest, NamesThatAreNotUtf8ReachTheirOwnFiles) {
    const QByteArray source = scratch_.write(kCp1251Name, kCompressed);
    LoadSaveFile(image_, source);
    EXPECT_EQ(imageBytes(image_), "ABCCCCC");
    const QByteArray latin1Copy = scratch_.path("copy-\xE9.sav");  // "copy-é.sav" in Latin-1
    StoreSaveFile(image_, latin1Copy);
    EXPECT_EQ(contents(latin1Copy), "ABCCCCC");
    EXPECT_EQ(scratch_.names(), (QList<QByteArray>{"copy-\xE9.sav", kCp1251Name}));

    const QByteArray missing = scratch_.path("\xE9t\xE9.sav");
    expectLoadFails(missing, message("open", missing, reason(ENOENT)));
    EXPECT_TRUE(displayPath(missing).endsWith(QString::fromUtf8("/\uFFFDt\uFFFD.sav")));
}

TEST(FilePathTest, NativeBytesAndTheirDisplay) {
    EXPECT_EQ(nativePath(QString::fromUtf8("/saves/Рим.SAV")),
              "/saves/\xD0\xA0\xD0\xB8\xD0\xBC.SAV");
    EXPECT_EQ(displayPath("/saves/\xD0\xA0\xD0\xB8\xD0\xBC.SAV"),
              QString::fromUtf8("/saves/Рим.SAV"));
    EXPECT_EQ(displayPath("/saves/\xD1\xEE\xF5\xF0.SAV"),
              QString::fromUtf8("/saves/\uFFFD\uFFFD\uFFFD\uFFFD.SAV"));
}

}  // namespace
}  // namespace vexmoor

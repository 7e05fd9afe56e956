#include <gtest/gtest.h>

#include <unistd.h>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ctime>

#include "AppError.h"
#include "FilePath.h"
#include "FileTime.h"
#include "SaveFiles.h"
#include "SaveImage.h"

namespace vexmoor {
namespace {

// ABCCCCC: three literals, a copy of length 4 at distance 1, the end code.
const QByteArray kCompressed = QByteArray::fromHex(
    "0006820819"
    "9a81807f");

void load(SaveImage& image, const QString& path) {
    LoadSaveFile(image, nativePath(path));
}

void store(const SaveImage& image, const QString& path) {
    StoreSaveFile(image, nativePath(path));
}

class SaveImageTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        qputenv("TZ", "Europe/Berlin");  // summer and winter time, so offsets differ by date
        tzset();
    }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path;
    }

    static void setModified(const QString& path, const QDateTime& time) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }

    static QDateTime modified(const QString& path) {
        return QFileInfo(path).fileTime(QFileDevice::FileModificationTime);
    }

    static QByteArray imageBytes(const SaveImage& image) {
        return QByteArray(reinterpret_cast<const char*>(image.dataBuf()), image.dataSize());
    }

    static QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
    }

    // Expects a load to fail with a message naming the file, leaving the image as it was.
    static void expectLoadFailsUnchanged(SaveImage& image, const QString& path) {
        const QByteArray before = imageBytes(image);
        const std::int64_t timeBefore = image.fileTime();
        try {
            load(image, path);
            FAIL() << "load of " << path.toStdString() << " succeeded";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(path))) << e.what();
        }
        EXPECT_EQ(imageBytes(image), before);
        EXPECT_EQ(image.fileTime(), timeBefore);
    }

    QTemporaryDir dir_;
    SaveImage image_;
};

TEST_F(SaveImageTest, OnlyTheHeader0006IsExpanded) {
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
        load(image_, write(c.name, c.file));
        EXPECT_EQ(imageBytes(image_), c.image);
    }
    load(image_, write("again", kCompressed));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(image_.inBuf()), kCompressed.size()),
              kCompressed);
}

TEST_F(SaveImageTest, FilesUpToTheCapacitiesLoadWhole) {
    QByteArray plain(kDataBufSize, 'x');
    plain[kDataBufSize - 1] = 'z';
    load(image_, write("full.sav", plain));
    EXPECT_EQ(image_.dataSize(), kDataBufSize);
    EXPECT_EQ(image_.dataBuf()[kDataBufSize - 1], 'z');
    EXPECT_EQ(image_.dataBuf()[kDataBufSize], 0);  // the guard after the buffer

    // After the header, zero bits are literal zero bytes, one per nine bits; the 7 bits
    // left at the end start one more literal, completed by the end-of-input value.
    QByteArray compressed(kInBufSize, '\0');
    compressed[1] = '\x06';
    load(image_, write("full-compressed.sav", compressed));
    EXPECT_EQ(image_.dataSize(), (kInBufSize - 2) * 8 / 9 + 1);
    EXPECT_EQ(image_.dataBuf()[image_.dataSize() - 1], 0xC0);
}

TEST_F(SaveImageTest, FilesThatCannotBeLoadedChangeNothing) {
    load(image_, write("good.sav", kCompressed));
    QByteArray tooLargeCompressed(kInBufSize + 1, '\0');
    tooLargeCompressed[1] = '\x06';
    const QString unreadable = write("unreadable.sav", "secret");
    QFile::setPermissions(unreadable, QFileDevice::Permissions());

    expectLoadFailsUnchanged(image_, dir_.filePath("missing.sav"));
    expectLoadFailsUnchanged(image_, dir_.path());
    expectLoadFailsUnchanged(image_, write("big.sav", QByteArray(kDataBufSize + 1, 'x')));
    expectLoadFailsUnchanged(image_, write("big-compressed.sav", tooLargeCompressed));
    if (geteuid() != 0) expectLoadFailsUnchanged(image_, unreadable);  // root reads anything
}

TEST_F(SaveImageTest, ReadOnlySaveLoads) {
    const QString path = write("readonly.sav", kCompressed);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    load(image_, path);
    EXPECT_EQ(imageBytes(image_), "ABCCCCC");
}

TEST_F(SaveImageTest, BytesBeyondAShorterImageReadZero) {
    load(image_, write("long.sav", QByteArray(1000, 'L')));
    load(image_, write("longer.sav", QByteArray(2000, 'M')));
    load(image_, write("short.sav", "GA"));
    EXPECT_EQ(image_.dataSize(), 2);
    for (int i = 2; i < 2000 + kGuardBytes; ++i)
        ASSERT_EQ(image_.dataBuf()[i], 0) << i;
}

TEST_F(SaveImageTest, TimeIsCutToAnEvenSecond) {
    struct Case {
        QDateTime modified;
        QDateTime kept;
    };
    const Case cases[] = {
        {local(2004, 3, 14, 14, 7, 35, 600), local(2004, 3, 14, 14, 7, 34)},
        {local(2004, 3, 14, 14, 7, 34), local(2004, 3, 14, 14, 7, 34)},
        // Summer time while the test may run in winter: the offset of the date counts.
        {local(2004, 7, 14, 21, 5, 33), local(2004, 7, 14, 21, 5, 32)},
        // Outside the years of the MS-DOS form the time is still kept.
        {local(1975, 6, 1, 12, 0, 1), local(1975, 6, 1, 12, 0, 0)},
        {local(2110, 1, 1, 0, 0, 0), local(2110, 1, 1, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modified.toString(Qt::ISODateWithMs).toStdString());
        const QString path = write("timed.sav", kCompressed);
        setModified(path, c.modified);
        load(image_, path);
        EXPECT_EQ(localDateTime(image_.fileTime()), c.kept);

        const QString copy = dir_.filePath("copy.sav");
        store(image_, copy);
        EXPECT_EQ(modified(copy), c.kept);
    }
}

TEST_F(SaveImageTest, StoreWritesTheExpandedImageThatLoadsBack) {
    const QString source = write("game.sav", kCompressed);
    load(image_, source);
    const std::int64_t loadedTime = image_.fileTime();

    store(image_, source);  // over the loaded file itself, as the window proposes
    SaveImage reloaded;
    load(reloaded, source);
    EXPECT_EQ(imageBytes(reloaded), "ABCCCCC");
    EXPECT_EQ(reloaded.fileTime(), loadedTime);
}

TEST_F(SaveImageTest, StoreBeforeAnyLoadWritesAnEmptyFileWithTheTimeOfWriting) {
    const QString path = dir_.filePath("empty.sav");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    store(image_, path);
    EXPECT_EQ(QFileInfo(path).size(), 0);
    EXPECT_GE(modified(path), before);
}

TEST_F(SaveImageTest, FailedStoreReportsAndKeepsTheExistingFile) {
    load(image_, write("game.sav", kCompressed));
    const QString existing = write("existing.sav", "keep me");
    QFile::setPermissions(existing, QFileDevice::ReadOwner);
    QDir(dir_.path()).mkdir("folder.sav");

    QStringList targets{dir_.filePath("no-such-folder/out.sav"), dir_.filePath("folder.sav")};
    if (geteuid() != 0) targets << existing;  // root may replace a read-only file
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        try {
            store(image_, target);
            ADD_FAILURE() << "store succeeded";
        } catch (const AppError& e) {
            EXPECT_TRUE(e.message().contains(QDir::toNativeSeparators(target))) << e.what();
        }
    }
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "keep me");
}

}  // namespace
}  // namespace vexmoor

// An archive read in two steps, its directory when it is named and each entry later: an
// entry of the file whose directory was read, never of one put in its place meanwhile.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include "common/AppError.h"
#include "core/format/SaveImage.h"
#include "savefile/ZipArchiveFile.h"
#include "tests/support/ZipBuilder.h"

namespace vexmoor {
namespace {

void write(const QString& path, const std::string& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), qint64(bytes.size()));
}

TEST(ZipArchiveFileTest, AnArchiveReplacedAfterItsDirectoryWasReadIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sub.zip");
    const std::string save = "CIV3" + std::string(100, 'x');
    write(path, testing::ZipBuilder().add({.name = "a.sav", .data = save}).bytes());
    const ZipArchiveFile archive(QFile::encodeName(path));
    ASSERT_EQ(archive.directory().entries.size(), 1u);
    const auto image = std::make_unique<core::SaveImage>();
    archive.readEntry(*image, archive.directory().entries[0]);
    image->commitLoad();
    EXPECT_EQ(image->size(), 104);

    // Another archive under the name, its entry at the same place.
    write(dir.filePath("other.zip"),
          testing::ZipBuilder()
              .add({.name = "a.sav", .data = "CIV3" + std::string(100, 'y')})
              .bytes());
    ASSERT_TRUE(QFile::remove(path) && QFile::rename(dir.filePath("other.zip"), path));
    try {
        archive.readEntry(*image, archive.directory().entries[0]);
        ADD_FAILURE() << "read";
    } catch (const AppError& e) {
        EXPECT_EQ(e.message(), "Cannot read the archive \"" + path +
                                   "\": it changed after its directory was read");
    }
    image->commitLoad();
    EXPECT_EQ(image->data()[4], 'x');
}

}  // namespace
}  // namespace vexmoor

// Zip archives of saves as referees get them: `report` reads one as a folder, a row for
// every save in it, each entry that lies, is damaged or would expand without end that row's
// error; `expand ARCHIVE.zip:PATH OUT` writes one entry's save as `expand` writes a file's.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <string>

#include "tests/support/ZipBuilder.h"

namespace vexmoor {
namespace {

using testing::ZipBuilder;

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Outcome vexmoor(const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral(VEXMOOR_EXECUTABLE), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

std::string realSave(const char* name) {
    QFile file(QStringLiteral(VEXMOOR_TEST_DATA_DIR "/civ3-saves/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}

QList<QByteArray> lines(const QByteArray& text) {
    QList<QByteArray> all = text.split('\n');
    if (!all.isEmpty() && all.back().isEmpty()) all.removeLast();
    return all;
}

class ArchiveTest : public ::testing::Test {
  protected:
    void write(const QString& name, const std::string& bytes) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }
    Outcome run(const QStringList& arguments) { return vexmoor(arguments, dir.path()); }

    QTemporaryDir dir;
};

// A hostile submission: beside a real save, entries whose sizes or checksum lie, a zip
// bomb, names that climb out of any folder or are absolute or hold a control character.
// Each is a row, named as stored; nothing is written anywhere.
TEST_F(ArchiveTest, EveryEntryIsARowAndEveryFaultItsRowsError) {
    const std::string unc = realSave("unc-test.sav");
    write("submission.zip", ZipBuilder()
                                .add({.name = "good.sav", .data = unc})
                                .add({.name = "lying.sav", .data = unc, .size = 1000})
                                .add({.name = "checksum.SAV", .data = unc, .crc = 1})
                                .add({.name = "bomb.sav", .data = std::string(200'000'000, '\0')})
                                .add({.name = "../../escape.sav", .data = unc, .deflated = false})
                                .add({.name = "/etc/absolute.sav", .data = unc})
                                .add({.name = "\x1b[2J.sav", .data = "CIV3"})
                                .add({.name = "notes.txt", .data = "not a save"})
                                .bytes());
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const Outcome report = run({"report", "--json", "submission.zip"});
    EXPECT_EQ(report.status, 1);
    const QList<QByteArray> rows = lines(report.out);
    ASSERT_EQ(rows.size(), 7) << report.out.data();
    const std::pair<QString, QString> expected[] = {
        {"submission.zip/\x1b[2J.sav", ""},
        {"submission.zip/bomb.sav", "it is too large for a plain save (200000000 bytes"},
        {"submission.zip/checksum.SAV", "its bytes do not match the archive's checksum"},
        {"submission.zip/good.sav", ""},
        {"submission.zip/lying.sav", "it expands to more than the 1000 bytes"},
        {"submission.zip/../../escape.sav", ""},
        {"submission.zip//etc/absolute.sav", ""},
    };
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonObject row = QJsonDocument::fromJson(rows[i]).object();
        EXPECT_EQ(row["file"].toString(), expected[i].first);
        EXPECT_TRUE(row["error"].toString().contains(expected[i].second)) << rows[i].data();
        EXPECT_EQ(row["error"].isUndefined(), expected[i].second.isEmpty()) << rows[i].data();
    }
    EXPECT_EQ(QJsonDocument::fromJson(rows[3]).object()["turn"].toInt(), 258);
    EXPECT_EQ(QJsonDocument::fromJson(rows[5]).object()["turn"].toInt(), 258);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("../../escape.sav")));
}

// An archive that cannot be read at all is a row of its own; one whose directory ends early
// keeps the rows before and adds the archive's; one without saves is told, as a folder is.
TEST_F(ArchiveTest, AnArchiveThatCannotBeReadWholeSaysWhy) {
    write("not-a-zip.zip", std::string(3000, 'x'));
    std::string cut = ZipBuilder()
                          .add({.name = "a.sav", .data = "CIV3"})
                          .add({.name = "b.sav", .data = "CIV3"})
                          .bytes();
    cut[cut.rfind("PK\x01\x02") + 2] = 'X';  // the second entry of the directory
    write("cut.zip", cut);
    write("empty.zip", ZipBuilder().add({.name = "readme.txt", .data = "x"}).bytes());

    const Outcome report =
        run({"report", "--csv", "not-a-zip.zip", "missing.zip", "cut.zip", "empty.zip"});
    EXPECT_EQ(report.status, 1);
    EXPECT_EQ(report.err, "vexmoor report: no saves in empty.zip\n");
    const QList<QByteArray> rows = lines(report.out);
    ASSERT_EQ(rows.size(), 5) << report.out.data();
    EXPECT_TRUE(rows[1].startsWith("not-a-zip.zip,"));
    EXPECT_TRUE(
        rows[1].endsWith(",\"Cannot read the archive \"\"not-a-zip.zip\"\": it is not a zip "
                         "archive (no end of central directory)\""))
        << rows[1].data();
    EXPECT_TRUE(
        rows[2].endsWith("\"Cannot read the archive \"\"missing.zip\"\": No such file or "
                         "directory\""))
        << rows[2].data();
    EXPECT_TRUE(rows[3].startsWith("cut.zip/a.sav,"));
    EXPECT_TRUE(
        rows[4].endsWith("\"Cannot read the archive \"\"cut.zip\"\" whole: its central "
                         "directory is damaged after 1 entry\""))
        << rows[4].data();
}

// One entry's save, as `expand` writes a file's: the same bytes, the entry's time; a name the
// archive does not hold and the archive itself as OUT are refused.
TEST_F(ArchiveTest, ExpandWritesOneEntry) {
    const std::string cotm = realSave("cotm162.SAV");
    const std::string games =
        ZipBuilder()
            .add({.name = "player1/cotm162.SAV", .data = cotm, .unixTime = 1300000001})
            .add({.name = "player1/twice.sav", .data = cotm})
            .add({.name = "player1/twice.sav", .data = cotm})
            .bytes();
    write("games.zip", games);
    write("cotm162.SAV", cotm);
    Outcome expand = run({"expand", "games.zip:player1/cotm162.SAV", "from-archive.sav"});
    EXPECT_EQ(expand.status, 0) << expand.err.data();
    EXPECT_EQ(run({"expand", "cotm162.SAV", "from-file.sav"}).status, 0);
    QFile fromArchive(dir.filePath("from-archive.sav")), fromFile(dir.filePath("from-file.sav"));
    ASSERT_TRUE(fromArchive.open(QIODevice::ReadOnly) && fromFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(fromArchive.size(), 2664877);
    EXPECT_TRUE(fromArchive.readAll() == fromFile.readAll());
    EXPECT_EQ(QFileInfo(fromArchive).lastModified().toSecsSinceEpoch(), 1300000000);

    const std::pair<QStringList, QByteArray> refused[] = {
        {{"games.zip:player2/x.sav", "x.sav"},
         "vexmoor expand: Cannot load \"games.zip/player2/x.sav\": the archive holds no such "
         "entry\n"},
        {{"games.zip:player1/twice.sav", "x.sav"},
         "vexmoor expand: Cannot load \"games.zip/player1/twice.sav\": the archive holds more "
         "than one entry of that name\n"},
        {{"games.zip:player1/cotm162.SAV", "games.zip"},
         "vexmoor expand: not writing a save over the archive games.zip it comes from\n"},
    };
    for (const auto& [arguments, message] : refused) {
        expand = run(QStringList{"expand"} + arguments);
        EXPECT_EQ(expand.status, 1);
        EXPECT_EQ(expand.err, message);
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x.sav")));
    QFile archive(dir.filePath("games.zip"));
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    EXPECT_TRUE(archive.readAll().toStdString() == games);
}

}  // namespace
}  // namespace vexmoor

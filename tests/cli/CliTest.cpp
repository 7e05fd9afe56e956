#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "SaveBuilder.h"

namespace vexmoor {
namespace {

using testing::SaveBuilder;

const QString kTestData = QStringLiteral(VEXMOOR_TEST_DATA_DIR);

struct Outcome {
    int status;
    QString out;
    QString err;
};

Outcome vexmoor(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VEXMOOR_EXECUTABLE), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray sha256(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}

QDateTime modified(const QString& path) {
    return QFileInfo(path).lastModified();
}

TEST(ExpandTest, WritesTheExpandedImageWithTheSourceTime) {
    QTemporaryDir dir;
    const QString out = dir.filePath("cotm162-expanded.sav");
    const Outcome run = vexmoor({"expand", kTestData + "/civ3-saves/cotm162.SAV", out});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty() && run.err.isEmpty());
    EXPECT_EQ(QFileInfo(out).size(), 2664877);
    EXPECT_EQ(sha256(out), "5b9a262c3904ef61d4d132ccae2bdb43e69ff046465db8b6f20bfbf92b9fb8cf");
    const QDateTime source = modified(kTestData + "/civ3-saves/cotm162.SAV");
    EXPECT_EQ(modified(out).secsTo(source), source.time().second() % 2);

    const QString plain = kTestData + "/civ3-saves/unc-test.sav";
    const QString copy = dir.filePath("plain.sav");
    EXPECT_EQ(vexmoor({"expand", plain, copy}).status, 0);
    EXPECT_EQ(sha256(copy), sha256(plain));
}

TEST(ExpandTest, FailuresNameTheFileOnOneLine) {
    QTemporaryDir dir;
    const QString missing = dir.filePath("missing.sav");
    Outcome run = vexmoor({"expand", missing, dir.filePath("out.sav")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(missing)) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("out.sav")));

    const QString target = dir.filePath("no-folder/out.sav");
    run = vexmoor({"expand", kTestData + "/civ3-saves/unc-test.sav", target});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(target)) << run.err.toStdString();
}

class ReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE").writeTo(dir.filePath("a.sav"));
        SaveBuilder().pad(8).game(541, 60000, true).rpls("TE").writeTo(dir.filePath("b.SAV"));
        SaveBuilder().pad(8).rpls("TTTTE").writeTo(dir.filePath("c.sav"));
        SaveBuilder().pad(8).writeTo(dir.filePath("notes.txt"));
    }
    QTemporaryDir dir;
};

TEST_F(ReportTest, JsonHasOneObjectPerSave) {
    const QString missing = dir.filePath("missing.sav");
    const Outcome run = vexmoor({"report", "--json", dir.filePath("a.sav"), dir.filePath("b.SAV"),
                                 dir.filePath("c.sav"), missing});
    EXPECT_EQ(run.status, 1);
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
    const auto object = [&](int i) { return QJsonDocument::fromJson(lines[i].toUtf8()).object(); };

    const QJsonObject a = object(0);
    EXPECT_EQ(a.keys(), QStringList({"edited", "file", "fileTime", "gameRecord", "light",
                                     "maxReloads", "playSeconds", "reloadPercent", "reloads",
                                     "sessionSeconds", "turn", "year"}));
    EXPECT_EQ(a["file"].toString(), dir.filePath("a.sav"));
    EXPECT_EQ(a["fileTime"].toString(),
              modified(dir.filePath("a.sav")).toString(Qt::ISODate).left(17) +
                  QString::number(modified(dir.filePath("a.sav")).time().second() / 2 * 2)
                      .rightJustified(2, '0'));
    EXPECT_EQ(a["turn"].toInt(), 100);
    EXPECT_EQ(a["year"].toInt(), -550);
    EXPECT_EQ(a["playSeconds"].toInt(), 3725);
    EXPECT_EQ(a["reloads"].toInt(), 2);
    EXPECT_EQ(a["sessionSeconds"].toInt(), 1862);
    EXPECT_EQ(a["reloadPercent"].toDouble(), 2.0);
    EXPECT_EQ(a["maxReloads"].toInt(), 2);
    EXPECT_EQ(a["light"].toString(), "yellow");
    EXPECT_FALSE(a["edited"].toBool());

    const QJsonObject b = object(1);
    EXPECT_EQ(b["turn"].toInt(), 541);  // as read
    EXPECT_EQ(b["year"].toInt(), -4000);
    EXPECT_TRUE(b["edited"].toBool());
    EXPECT_EQ(b["light"].toString(), "red");

    const QJsonObject c = object(2);
    EXPECT_FALSE(c["gameRecord"].toBool());
    EXPECT_TRUE(c["turn"].isNull() && c["year"].isNull());
    EXPECT_EQ(c["maxReloads"].toInt(), 45);

    const QJsonObject failed = object(3);
    EXPECT_EQ(failed.keys(), QStringList({"error", "file"}));
    EXPECT_TRUE(failed["error"].toString().contains(missing));
}

// What the two real saves hold, as read once and checked by hand against the year table.
TEST(RealSavesTest, ReportReadsTheirStatistics) {
    const Outcome run = vexmoor({"report", "--json", kTestData + "/civ3-saves"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    const QJsonObject compressed = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    EXPECT_TRUE(compressed["file"].toString().endsWith("cotm162.SAV"));
    EXPECT_EQ(compressed["turn"].toInt(), 238);
    EXPECT_EQ(compressed["year"].toInt(), 1230);
    EXPECT_EQ(compressed["playSeconds"].toInt(), 438525);
    EXPECT_EQ(compressed["reloads"].toInt(), 197);
    EXPECT_EQ(compressed["reloadPercent"].toDouble(), 82.8);
    EXPECT_EQ(compressed["light"].toString(), "red");
    const QJsonObject plain = QJsonDocument::fromJson(lines[1].toUtf8()).object();
    EXPECT_EQ(plain["turn"].toInt(), 258);
    EXPECT_EQ(plain["year"].toInt(), 1340);
    EXPECT_EQ(plain["playSeconds"].toInt(), 85364);
    EXPECT_EQ(plain["reloads"].toInt(), 4);
    EXPECT_EQ(plain["sessionSeconds"].toInt(), 21341);
    EXPECT_EQ(plain["light"].toString(), "green");
    EXPECT_FALSE(plain["edited"].toBool() || compressed["edited"].toBool());
}

TEST_F(ReportTest, FolderAsCsvAndAsTable) {
    Outcome run = vexmoor({"report", "--csv", "--sessions", "2", dir.path()});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4) << run.out.toStdString();
    EXPECT_EQ(lines[0],
              "file,fileTime,gameRecord,turn,year,playSeconds,reloads,sessionSeconds,"
              "reloadPercent,edited,maxReloads,light,error");
    EXPECT_TRUE(lines[1].startsWith(dir.filePath("a.sav") + ","));
    EXPECT_TRUE(lines[1].endsWith(",true,100,-550,3725,2,1862,2,false,2,yellow,"));
    EXPECT_TRUE(lines[2].startsWith(dir.filePath("b.SAV") + ","));
    EXPECT_TRUE(lines[3].endsWith(",false,,,0,3,0,0,false,60,green,"));

    run = vexmoor({"report", dir.filePath("a.sav")});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("File")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("1:02:05") || run.out.contains("1: 2: 5"));
}

TEST_F(ReportTest, CsvQuotesFieldsThatNeedIt) {
    const QString odd = dir.filePath("a, \"quoted\".sav");
    QFile::copy(dir.filePath("a.sav"), odd);
    const Outcome run = vexmoor({"report", "--csv", odd});
    const QStringList lines = run.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    QString quoted = odd;
    EXPECT_TRUE(lines[1].startsWith('"' + quoted.replace("\"", "\"\"") + "\","))
        << lines[1].toStdString();
}

TEST_F(ReportTest, InvalidParametersExitWithTheConversionMessage) {
    const std::pair<QStringList, QString> cases[] = {
        {{"--days", "3O"}, "'3O' is not a valid integer value"},
        {{"--sessions", "1,5"}, "'1,5' is not a valid floating point value"},
        {{"--min-minutes", ""}, "'' is not a valid integer value"},
    };
    for (const auto& [options, message] : cases) {
        const Outcome run =
            vexmoor(QStringList{"report"} + options + QStringList{dir.filePath("a.sav")});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

}  // namespace
}  // namespace vexmoor

// `vexmoor report --series` on series made from the real saves: a clean one, and one for
// each break in a player's line of play, in all three forms and with the exit status.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/format/SaveImage.h"
#include "tests/support/SeriesSaves.h"
#include "tests/support/ZipBuilder.h"

namespace vexmoor {
namespace {

using testing::SeriesSave;

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

Outcome report(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(VEXMOOR_EXECUTABLE), QStringList{"report"} + arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

std::string fileBytes(const QString& name) {
    QFile file(QStringLiteral(VEXMOOR_TEST_DATA_DIR "/civ3-saves/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll().toStdString();
}

// The expanded image of a save file, as the program reads it.
std::string expanded(const QString& name) {
    const std::string bytes = fileBytes(name);
    const auto image = std::make_unique<core::SaveImage>();
    image->readBytes(name.toStdString(), reinterpret_cast<const std::uint8_t*>(bytes.data()),
                     std::int64_t(bytes.size()), 0);
    image->commitLoad();
    return std::string(reinterpret_cast<const char*>(image->data()), std::size_t(image->size()));
}

QList<QByteArray> lines(const QByteArray& text) {
    QList<QByteArray> all = text.split('\n');
    if (!all.isEmpty() && all.back().isEmpty()) all.removeLast();
    return all;
}

// A player's folders: each a series of four saves of unc-test.sav's game (turn 258,
// 85,364 s, 4 reloads) at turns 250 to 262, with one break or none.
class SeriesReportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string unc = fileBytes("unc-test.sav");
        const auto at = [&](std::int32_t turn, std::int32_t seconds, std::int32_t reloads) {
            SeriesSave save(unc);
            save.turn(turn).playSeconds(seconds).reloads(reloads);
            return save;
        };
        const std::string other =
            SeriesSave(expanded("cotm162.SAV")).turn(256).playSeconds(84000).reloads(3).bytes();
        write("clean", {{"1.sav", at(250, 80000, 2).bytes()},
                        {"2.sav", at(254, 82000, 3).bytes()},
                        {"3.sav", unc},
                        {"4.sav", at(262, 88000, 5).bytes()}});
        write("replayed", {{"1.sav", at(250, 80000, 2).bytes()},
                           {"2.sav", at(254, 82000, 3).bytes()},
                           {"3.sav", at(254, 82500, 4).bytes()},
                           {"4.sav", unc}});
        write("reloads", {{"1.sav", at(250, 80000, 2).bytes()},
                          {"2.sav", at(254, 82000, 3).bytes()},
                          {"3.sav", at(258, 85364, 2).bytes()},
                          {"4.sav", at(262, 88000, 5).bytes()}});
        write("other", {{"1.sav", at(250, 80000, 2).bytes()},
                        {"2.sav", at(254, 82000, 3).bytes()},
                        {"3.sav", other},
                        {"4.sav", unc}});
        write("mark", {{"1.sav", at(250, 80000, 2).bytes()},
                       {"2.sav", at(254, 82000, 3).bytes()},
                       {"3.sav", at(258, 85364, 4).c3mtMark().bytes()},
                       {"4.sav", at(262, 88000, 5).c3mtMark().bytes()}});
        write("cut", {{"1.sav", at(250, 80000, 2).bytes()},
                      {"2.sav", at(254, 82000, 3).cutInReloadList().bytes()},
                      {"3.sav", unc},
                      {"4.sav", at(262, 88000, 5).bytes()}});
    }

    void write(const QString& folder, const std::vector<std::pair<QString, std::string>>& saves) {
        ASSERT_TRUE(QDir(dir_.path()).mkdir(folder));
        for (const auto& [name, bytes] : saves) {
            written_.push_back({(folder + '/' + name).toStdString(), bytes});
            QFile file(path(folder + '/' + name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
        }
    }

    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    std::vector<std::pair<std::string, std::string>> written_;  // path in dir_, bytes
};

TEST_F(SeriesReportTest, EachFolderIsASeriesWithItsFlags) {
    const std::pair<QString, std::vector<QStringList>> expected[] = {
        {"clean", {{}, {}, {}, {}}},
        {"replayed", {{}, {}, {"replayed"}, {}}},
        {"reloads", {{}, {}, {"reloads back"}, {}}},
        {"other", {{}, {}, {"other game", "changed"}, {}}},
        {"mark", {{}, {}, {"tool mark"}, {}}},
        {"cut", {{}, {"not whole"}, {}, {}}},
    };
    QStringList folders;
    for (const auto& [folder, flags] : expected)
        folders << path(folder);
    const Outcome run = report(QStringList{"--series", "--json"} + folders);
    EXPECT_EQ(run.status, 1) << run.err.data();
    const QList<QByteArray> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 24) << run.out.data();
    int at = 0;
    for (std::size_t series = 0; series < std::size(expected); ++series) {
        const auto& [folder, flags] = expected[series];
        SCOPED_TRACE(folder.toStdString());
        QString previous;
        for (std::size_t k = 0; k < 4; ++k) {
            const QJsonObject row = QJsonDocument::fromJson(rows[at++]).object();
            EXPECT_EQ(row["series"].toInt(), int(series + 1));
            EXPECT_EQ(row["file"].toString(), path(folder + '/' + QString::number(k + 1) + ".sav"));
            EXPECT_EQ(row["continuity"].toVariant().toStringList(), flags[k]);
            EXPECT_EQ(row["continuityReasons"].toArray().size(), flags[k].size());
            if (k == 0) {
                EXPECT_TRUE(row["previous"].isNull());
                EXPECT_TRUE(row["turnsPlayed"].isNull());
            } else {
                EXPECT_EQ(row["previous"].toString(), previous);
            }
            previous = row["file"].toString();
        }
    }

    // The clean series alone: exit 0, and its intervals.
    const Outcome clean = report({"--series", "--json", path("clean")});
    EXPECT_EQ(clean.status, 0) << clean.out.data();
    const QJsonObject second = QJsonDocument::fromJson(lines(clean.out)[1]).object();
    EXPECT_EQ(second["turnsPlayed"].toInt(), 4);
    EXPECT_EQ(second["playSecondsAdded"].toInt(), 2000);
    EXPECT_EQ(second["reloadsAdded"].toInt(), 1);
    EXPECT_EQ(second["intervalMaxReloads"].toInt(), 1);
    EXPECT_EQ(second["intervalLight"].toString(), "green");
    EXPECT_EQ(second["continuity"].toArray(), QJsonArray());
}

TEST_F(SeriesReportTest, TheTableHasAHeadingPerSeriesAndTheIntervalBesideEachRow) {
    const Outcome run = report({"--series", path("clean"), path("reloads")});
    EXPECT_EQ(run.status, 1);
    const QList<QByteArray> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 13) << run.out.data();
    EXPECT_TRUE(rows[0].startsWith("Series 1: fingerprint 20c443559b2f43f5, 4 saves, continuous"))
        << rows[0].data();
    EXPECT_TRUE(
        rows[1].endsWith("  Turns played  Time added  Reloads added  Interval max  "
                         "Interval light  Continuity"))
        << rows[1].data();
    EXPECT_TRUE(rows[2].endsWith("  first save")) << rows[2].data();
    EXPECT_TRUE(
        rows[3].endsWith("  4     0:33:20              1             1  green           "
                         "continuous"))
        << rows[3].data();
    EXPECT_TRUE(rows[6].isEmpty());
    EXPECT_EQ(rows[7],
              "Series 2: fingerprint 20c443559b2f43f5, 4 saves, not continuous: "
              "reloads back");
    EXPECT_TRUE(rows[11].endsWith("  reloads back: 2 reloads, below 3 at turn 254"))
        << rows[11].data();
}

// The players' folders zipped, every other save stored: each folder in the archive is a
// series, as the folders are, with the same rows and flags, named ARCHIVE.zip/FOLDER/NAME.
TEST_F(SeriesReportTest, EachFolderOfAnArchiveIsASeries) {
    testing::ZipBuilder builder;
    for (std::size_t i = 0; i < written_.size(); ++i)
        builder.add(
            {.name = written_[i].first,
             .data = written_[i].second,
             .deflated = i % 2 == 0,
             .unixTime = std::uint32_t(QFileInfo(path(QString::fromStdString(written_[i].first)))
                                           .lastModified()
                                           .toSecsSinceEpoch())});
    const std::string archive = builder.bytes();
    QFile file(path("players.zip"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(archive.data(), qint64(archive.size()));
    file.close();

    QStringList folders;
    for (const char* folder : {"clean", "cut", "mark", "other", "reloads", "replayed"})
        folders << path(folder);
    for (const QStringList& form : {QStringList{"--json"}, QStringList{"--csv"}, QStringList{}}) {
        const Outcome fromFolders = report(QStringList{"--series"} + form + folders);
        const Outcome fromArchive =
            report(QStringList{"--series"} + form + QStringList{path("players.zip")});
        EXPECT_EQ(fromArchive.status, 1) << fromArchive.err.data();
        EXPECT_EQ(fromArchive.err, "");
        // The names and the columns they widen aside, every row is the same.
        QByteArray expected = fromFolders.out;
        expected.replace((dir_.path() + '/').toUtf8(), "X/");
        QByteArray got = fromArchive.out;
        got.replace(path("players.zip/").toUtf8(), "X/");
        const auto squeezed = [](QByteArray text) {
            while (text.contains("  "))
                text.replace("  ", " ");
            return text;
        };
        EXPECT_EQ(squeezed(got).toStdString(), squeezed(expected).toStdString())
            << form.join(' ').toStdString();
    }
}

// The files given together are one series, numbered where the first of them stands; the
// CSV has the series' columns only with --series.
TEST_F(SeriesReportTest, FilesTogetherAreOneMoreSeries) {
    const Outcome run = report({"--series", "--csv", path("replayed/4.sav"), path("clean"),
                                path("replayed/3.sav"), path("replayed/2.sav")});
    EXPECT_EQ(run.status, 1);
    const QList<QByteArray> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 8) << run.out.data();
    EXPECT_TRUE(
        rows[0].endsWith(",series,previous,turnsPlayed,playSecondsAdded,reloadsAdded,"
                         "intervalMaxReloads,intervalLight,continuity,continuityReasons,"
                         "error"))
        << rows[0].data();
    const QByteArray second = path("replayed/2.sav").toUtf8();
    EXPECT_TRUE(rows[1].startsWith(second + ',')) << rows[1].data();
    EXPECT_TRUE(rows[1].endsWith(",1,,,,,,,,,")) << rows[1].data();
    EXPECT_TRUE(rows[2].startsWith(path("replayed/3.sav").toUtf8() + ','));
    EXPECT_TRUE(rows[2].endsWith(",1," + second +
                                 ",0,500,1,1,green,replayed,replayed: turn 254 at 22:46:40 and "
                                 "at 22:55: 0,"))
        << rows[2].data();
    EXPECT_TRUE(rows[4].contains(",2,,,,,,,,,")) << rows[4].data();

    const Outcome plain = report({"--csv", path("clean")});
    EXPECT_EQ(plain.status, 0);
    EXPECT_TRUE(lines(plain.out)[0].endsWith(",footprint,error"));
    EXPECT_EQ(lines(plain.out).size(), 5);
}

TEST_F(SeriesReportTest, AFolderThatCannotBeReadIsASeriesThatBreaks) {
    const Outcome run = report({"--series", "--json", path("missing")});
    EXPECT_EQ(run.status, 1);
    const QJsonObject row = QJsonDocument::fromJson(lines(run.out).value(0)).object();
    EXPECT_EQ(row["series"].toInt(), 1);
    EXPECT_EQ(row["continuity"].toVariant().toStringList(), QStringList{"not whole"});
    EXPECT_FALSE(row["error"].toString().isEmpty());
}

}  // namespace
}  // namespace vexmoor

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <vector>

#include "tests/support/FileTesting.h"
#include "tests/support/SaveBuilder.h"
#include "tests/support/SmallTmpfs.h"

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

// Runs vexmoor with arguments passed as bytes, which QProcess would decode and re-encode.
Outcome vexmoorWithBytes(const QList<QByteArray>& arguments) {
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {-1, {}, {}};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    QByteArray program(VEXMOOR_EXECUTABLE);
    std::vector<char*> argv{program.data()};
    QList<QByteArray> copies = arguments;
    for (QByteArray& argument : copies)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.constData(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    const auto drain = [](int fd) {
        QByteArray bytes;
        char buffer[4096];
        for (ssize_t got = 0; (got = read(fd, buffer, sizeof buffer)) > 0;)
            bytes.append(buffer, got);
        close(fd);
        return QString::fromUtf8(bytes);
    };
    Outcome outcome{-1, drain(out[0]), drain(err[0])};
    int status = 0;
    if (spawned == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        outcome.status = WEXITSTATUS(status);
    return outcome;
}

// A save named in CP1251 expands to a name in Latin-1, each reached by its own bytes.
// A save cut short is written out with a warning, but not over itself (however its name is
// spelled) unless forced: that would leave only the part that could be read.
TEST(ExpandTest, ACutSaveIsNotWrittenOverItselfUnlessForced) {
    testing::Scratch scratch;
    QFile whole(kTestData + "/civ3-saves/cotm162.SAV");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray cut = whole.read(100'000);
    const QByteArray save = scratch.write("cut.SAV", cut);
    const QByteArray sameFile = scratch.folder() + "/./cut.SAV";
    ASSERT_EQ(::symlink("cut.SAV", scratch.path("link.SAV").constData()), 0);
    const QString warning =
        QStringLiteral("vexmoor expand: warning: %1 is not a whole save: truncated\n");

    for (const QByteArray& out : {save, sameFile, scratch.path("link.SAV")}) {
        SCOPED_TRACE(out.constData());
        const Outcome run = vexmoorWithBytes({"expand", save, out});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.startsWith(warning.arg(QString::fromUtf8(save))))
            << run.err.toStdString();
        EXPECT_TRUE(run.err.contains("--force"));
        EXPECT_EQ(testing::contents(save), cut);
    }

    Outcome run = vexmoorWithBytes({"expand", save, scratch.path("elsewhere.SAV")});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, warning.arg(QString::fromUtf8(save)));
    const QByteArray partial = testing::contents(scratch.path("elsewhere.SAV"));
    EXPECT_GT(partial.size(), cut.size());

    run = vexmoorWithBytes({"expand", "--force", save, save});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(testing::contents(save), partial);
}

TEST(ExpandTest, NamesThatAreNotUtf8ReachTheirOwnFiles) {
    testing::Scratch scratch;
    const QByteArray save = scratch.write("\xD1\xEE\xF5\xF0.SAV", "plain save");
    const QByteArray copy = scratch.path("copy-\xE9.sav");
    Outcome run = vexmoorWithBytes({"expand", save, copy});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(testing::contents(copy), "plain save");
    EXPECT_EQ(scratch.names(), (QList<QByteArray>{"copy-\xE9.sav", "\xD1\xEE\xF5\xF0.SAV"}));

    run = vexmoorWithBytes({"expand", scratch.path("\xE9t\xE9.sav"), copy});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QString::fromUtf8("vexmoor expand: Cannot open \"%1/\uFFFDt\uFFFD.sav\": "
                                         "No such file or directory\n")
                           .arg(QString::fromUtf8(scratch.folder())));
}

// A FIFO or a device as OUT is refused and stays what it is; a FIFO as IN is refused
// without waiting for a writer.
TEST(ExpandTest, RefusesWhatIsNotARegularFile) {
    const testing::DevNullGuard devNull;
    testing::Scratch scratch;
    const QByteArray save = scratch.write("game.sav", "plain save");
    const QByteArray fifo = scratch.path("fifo.sav");
    ASSERT_EQ(mkfifo(fifo.constData(), 0600), 0);
    struct Case {
        QByteArray in, out, shown, verb;
    };
    const Case cases[] = {
        {save, fifo, fifo, "write"},
        {save, "/dev/null", "/dev/null", "write"},
        {fifo, scratch.path("out.sav"), fifo, "load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.constData());
        const Outcome run = vexmoorWithBytes({"expand", c.in, c.out});
        EXPECT_EQ(run.status, 1);
        // The synthetic save is no Civ3 save: a warning line comes first.
        EXPECT_EQ(run.err.section(u'\n', -2),
                  QStringLiteral("vexmoor expand: Cannot %1 \"%2\": it is not a regular "
                                 "file\n")
                      .arg(QString::fromUtf8(c.verb), QString::fromUtf8(c.shown)));
    }
    EXPECT_TRUE(S_ISFIFO(testing::statusOf(fifo).st_mode));
    EXPECT_TRUE(S_ISCHR(testing::statusOf("/dev/null").st_mode));
    EXPECT_EQ(scratch.names(), (QList<QByteArray>{"fifo.sav", "game.sav"}));
}

// On a file system that really fills up, a store that does not fit fails with the
// system's reason and leaves the old file byte for byte, and no temporary file.
TEST(ExpandTest, FullDiskFailsAndKeepsTheOldFile) {
    struct Case {
        const char* name;
        int saveBytes;
        int oldBytes;  // -1: OUT is the save itself
        long long free;
    };
    const Case cases[] = {
        {"12 KB save onto a 300 KB file with 4 KB free", 12 * 1024, 300 * 1024, 4096},
        {"17-byte save onto itself on a full disk", 17, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::SmallTmpfs disk("512k");
        if (!disk.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << disk.whyNot();
        testing::Scratch elsewhere;
        QByteArray save(c.saveBytes, 'p');
        save[0] = 'P';  // not the header of a compressed save
        const QByteArray in = c.oldBytes < 0 ? disk.path("game.sav") : elsewhere.path("game.sav");
        ASSERT_TRUE(testing::writeFile(in, save));
        const QByteArray out = c.oldBytes < 0 ? in : disk.path("out.sav");
        const QByteArray old = c.oldBytes < 0 ? save : QByteArray(c.oldBytes, 'o');
        ASSERT_TRUE(testing::writeFile(out, old));
        ASSERT_EQ(disk.fill(c.free), c.free);
        const QList<QByteArray> names = testing::namesIn(disk.folder());

        const Outcome run = vexmoorWithBytes({"expand", in, out});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.section(u'\n', -2),
                  QStringLiteral("vexmoor expand: Cannot write \"%1\": No space left on "
                                 "device\n")
                      .arg(QString::fromUtf8(out)));
        EXPECT_EQ(testing::contents(out), old);
        EXPECT_EQ(testing::namesIn(disk.folder()), names);
    }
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
    EXPECT_EQ(a.keys(), QStringList({"calendar",     "difficulty",    "difficultyLevel",
                                     "edited",       "file",          "fileTime",
                                     "fingerprint",  "footprint",     "gameRecord",
                                     "humanPlayers", "integrity",     "light",
                                     "mapSize",      "mapSizeLevel",  "maxReloads",
                                     "playSeconds",  "players",       "product",
                                     "profile",      "reloadPercent", "reloads",
                                     "rules",        "seed",          "sessionSeconds",
                                     "turn",         "turnLimit",     "version",
                                     "victory",      "winner",        "year"}));
    EXPECT_TRUE(a["profile"].isNull());
    // The synthetic saves carry no header: never a plain verdict.
    EXPECT_EQ(a["integrity"].toString(), "not a Civ3 save");
    EXPECT_EQ(a["file"].toString(), dir.filePath("a.sav"));
    // The file's instant cut to an even second, in local time with its offset from UTC.
    const QString fileTime = a["fileTime"].toString();
    EXPECT_TRUE(
        QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d([+-]\\d\\d:\\d\\d|Z)$")
            .match(fileTime)
            .hasMatch())
        << fileTime.toStdString();
    const qint64 written = modified(dir.filePath("a.sav")).toSecsSinceEpoch();
    EXPECT_EQ(QDateTime::fromString(fileTime, Qt::ISODate).toSecsSinceEpoch(),
              written - (written % 2 + 2) % 2);
    EXPECT_EQ(QDateTime::fromString(fileTime, Qt::ISODate).offsetFromUtc(),
              modified(dir.filePath("a.sav")).offsetFromUtc());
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
              "file,fileTime,gameRecord,turn,year,calendar,playSeconds,reloads,sessionSeconds,"
              "reloadPercent,edited,maxReloads,light,integrity,version,product,difficulty,"
              "difficultyLevel,players,humanPlayers,mapSize,mapSizeLevel,seed,fingerprint,"
              "victory,winner,turnLimit,rules,footprint,error");
    EXPECT_TRUE(lines[1].startsWith(dir.filePath("a.sav") + ","));
    EXPECT_TRUE(
        lines[1].contains(",true,100,-550,standard,3725,2,1862,2,false,2,yellow,not a Civ3 save,"));
    EXPECT_TRUE(lines[2].startsWith(dir.filePath("b.SAV") + ","));
    EXPECT_TRUE(lines[3].contains(",false,,,,0,3,0,0,false,60,green,not a Civ3 save,"));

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

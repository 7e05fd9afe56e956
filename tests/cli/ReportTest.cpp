// `vexmoor report` on what a referee meets: parameters that fail, saves the reload control
// cannot judge, output that cannot be written, and file names that are not UTF-8.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include "core/util/Utf8Text.h"
#include "tests/support/SaveBuilder.h"
#include "tests/support/SeriesSaves.h"
#include "tests/support/TerminalText.h"

extern char** environ;

namespace vexmoor {
namespace {

using testing::SaveBuilder;

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

QByteArray readAll(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs vexmoor with arguments (the command first) passed as bytes (QProcess would encode
// text). Standard output goes to outPath when given (a file, /dev/full), and is captured
// otherwise.
Outcome vexmoorCommand(const std::vector<QByteArray>& arguments, const QByteArray& outPath = {}) {
    const QTemporaryDir capture;
    const QByteArray outFile =
        outPath.isEmpty() ? QFile::encodeName(capture.filePath("out")) : outPath;
    const QByteArray errFile = QFile::encodeName(capture.filePath("err"));
    std::vector<QByteArray> all{VEXMOOR_EXECUTABLE};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (QByteArray& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.constData(), O_WRONLY | O_CREAT, 0644);
    pid_t pid = 0;
    Outcome run;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << std::strerror(spawned);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid) return run;
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (outPath.isEmpty()) run.out = readAll(outFile);
    run.err = readAll(errFile);
    return run;
}

// `vexmoor report` with arguments.
Outcome vexmoor(std::vector<QByteArray> arguments, const QByteArray& outPath = {}) {
    arguments.insert(arguments.begin(), "report");
    return vexmoorCommand(arguments, outPath);
}

QList<QByteArray> lines(const QByteArray& text) {
    return text.split('\n').mid(0, text.count('\n'));
}

// What os.fsencode gives for JSON text: each lone surrogate U+DC80..U+DCFF as the byte it
// stands for, everything else as UTF-8.
QByteArray fsencode(const QString& text) {
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            bytes += text.mid(i, 2).toUtf8();
            ++i;
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            bytes += char(unit & 0xFF);
        } else {
            bytes += QString(text[i]).toUtf8();
        }
    }
    return bytes;
}

QJsonObject jsonObject(const QByteArray& line) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
    return document.object();
}

TEST(JsonStringTest, EscapesWhatIsNotValidUtf8ByteForByte) {
    const std::pair<QByteArray, QByteArray> cases[] = {
        {"plain.sav", R"("plain.sav")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"line\n\ttab\x01\x7f", R"("line\n\ttab\u0001\u007f")"},
        {"csi\xC2\x9B"
         "2J",
         R"("csi\u009b2J")"},  // a C1 control as UTF-8
        {"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.sav", "\"\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.sav\""},
        {"\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", "\"\xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF\""},
        {"\xD1\xEE\xF5\xF0.SAV", R"("\udcd1\udcee\udcf5\udcf0.SAV")"},  // CP1251
        {"\xE9t\xE9", R"("\udce9t\udce9")"},                            // Latin-1
        {"\xC0\xAF", R"("\udcc0\udcaf")"},                              // overlong '/'
        {"\xED\xA0\x80", R"("\udced\udca0\udc80")"},                    // a surrogate
        {"\xF4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},          // beyond U+10FFFF
        {"\xE2\x82", R"("\udce2\udc82")"},                              // cut short at the end
        {"\xE2\x82"
         "A\x80",
         R"("\udce2\udc82A\udc80")"},
    };
    for (const auto& [bytes, expected] : cases) {
        const QByteArray json = QByteArray::fromStdString(core::jsonString(bytes.toStdString()));
        EXPECT_EQ(json, expected) << bytes.toHex().toStdString();
        // Valid JSON whose text gives the bytes back.
        const QJsonObject object = jsonObject("{\"f\":" + json + "}");
        EXPECT_EQ(fsencode(object["f"].toString()), bytes) << bytes.toHex().toStdString();
    }
}

class ReportFaultsTest : public ::testing::Test {
  protected:
    // QTemporaryDir cannot remove names that are not valid UTF-8: they go here.
    ~ReportFaultsTest() override {
        for (const QByteArray& name : written)
            ::unlink(path(name).constData());
    }

    QByteArray path(const QByteArray& name) const { return folder + '/' + name; }
    void write(const QByteArray& name, const SaveBuilder& save) {
        save.writeTo(QFile::decodeName(path("building")));
        ASSERT_EQ(::rename(path("building").constData(), path(name).constData()), 0);
        written << name;
    }

    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    QList<QByteArray> written;
};

TEST_F(ReportFaultsTest, ParametersAreConvertedInTheOrderOfTheReloadControl) {
    write("a.sav", SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    const std::pair<std::vector<QByteArray>, QByteArray> cases[] = {
        {{"--days", "abc", "--sessions", "xyz"}, "'abc' is not a valid integer value"},
        {{"--sessions", "xyz", "--min-minutes", "q"}, "'xyz' is not a valid floating point value"},
        {{"--days", "30", "--sessions", "1e4932", "--min-minutes", "q"},
         "'q' is not a valid integer value"},
        // Beyond the conversions, days × sessions fails for every save alike.
        {{"--days", "30", "--sessions", "1e4932"}, "Floating point overflow"},
        {{"--days=\xD9\xA3"}, "'\xD9\xA3' is not a valid integer value"},  // Arabic-Indic 3
    };
    for (auto [options, message] : cases) {
        options.push_back(path("a.sav"));
        const Outcome run = vexmoor(options);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "vexmoor report: " + message + "\n");
        EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    }
}

// Without playing time the allowance is days × sessions, here 3E19: beyond what the
// rounding to a 64-bit count takes. The statistics stay on show beside the error.
TEST_F(ReportFaultsTest, AFailedReloadControlKeepsTheStatisticsInTheRow) {
    write("a-idle.sav", SaveBuilder().pad(8).game(100, 0).rpls("TTTE"));
    write("b-idle-edited.sav", SaveBuilder().pad(8).game(100, 999, true).rpls("TTE"));
    write("c-played.sav", SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    const QByteArray invalid = "Invalid floating point operation";

    Outcome run = vexmoor({"--json", "--sessions", "1e18", folder});
    EXPECT_EQ(run.status, 1);
    QList<QByteArray> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 3) << run.out.toStdString();
    const QJsonObject idle = jsonObject(rows[0]);
    EXPECT_EQ(idle["turn"].toInt(), 100);
    EXPECT_EQ(idle["year"].toInt(), -550);
    EXPECT_EQ(idle["reloads"].toInt(), 2);
    EXPECT_EQ(idle["playSeconds"].toInt(), 0);
    EXPECT_EQ(idle["reloadPercent"].toDouble(), 2.0);
    EXPECT_TRUE(idle["maxReloads"].isNull() && idle["light"].isNull());
    EXPECT_EQ(idle["error"].toString(), invalid);
    // The edited mark runs the control before the reloads are counted; they are counted.
    const QJsonObject edited = jsonObject(rows[1]);
    EXPECT_TRUE(edited["edited"].toBool());
    EXPECT_EQ(edited["reloads"].toInt(), 1);
    EXPECT_EQ(edited["reloadPercent"].toDouble(), 1.0);
    EXPECT_EQ(edited["error"].toString(), invalid);
    const QJsonObject played = jsonObject(rows[2]);
    EXPECT_FALSE(played.contains("error"));
    EXPECT_EQ(played["maxReloads"].toInt(), 2);

    run = vexmoor({"--csv", "--sessions", "1e18", folder});
    EXPECT_EQ(run.status, 1);
    rows = lines(run.out);
    ASSERT_EQ(rows.size(), 4);
    // The identity's keys follow the integrity; the error comes last.
    EXPECT_TRUE(rows[1].contains(",true,100,-550,standard,0,2,0,2,false,,,not a Civ3 save,") &&
                rows[1].endsWith("," + invalid))
        << rows[1].data();
    EXPECT_TRUE(rows[3].contains(",2,yellow,not a Civ3 save,")) << rows[3].data();

    run = vexmoor({"--sessions", "1e18", folder});
    EXPECT_EQ(run.status, 1);
    rows = lines(run.out);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_TRUE(rows[1].simplified().endsWith(" 100 -550 0: 0: 0 2 0: 0: 0 2 no error: " + invalid +
                                              " not a Civ3 save"))
        << rows[1].data();
    EXPECT_TRUE(rows[3].simplified().endsWith(" 2 no 2 not whole: not a Civ3 save not a Civ3 save"))
        << rows[3].data();
}

TEST_F(ReportFaultsTest, AnOutputThatCannotBeWrittenFailsTheCommand) {
    write("a.sav", SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    const QByteArray message =
        QByteArray("vexmoor report: cannot write the output: ") + std::strerror(ENOSPC) + "\n";
    for (const char* form : {"--json", "--csv", "--days=30", "--help"}) {
        const Outcome run = vexmoor({form, path("a.sav")}, "/dev/full");
        EXPECT_EQ(run.status, 1) << form;
        EXPECT_EQ(run.err, message) << form;
    }
}

// A disk that fills up part way: the rows written before stay, the command fails.
TEST_F(ReportFaultsTest, AReportOntoAFullDiskFails) {
    const QByteArray mountPoint = path("disk");
    ASSERT_EQ(::mkdir(mountPoint.constData(), 0700), 0);
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};
    QFile filler(QFile::decodeName(mountPoint + "/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
    ASSERT_EQ(filler.write(QByteArray(60 * 1024, 'x')), 60 * 1024);  // 4 KB stay free
    filler.close();

    write("a.sav", SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    std::vector<QByteArray> arguments{"--csv"};
    arguments.insert(arguments.end(), 200, path("a.sav"));  // some 20 KB of rows
    const QByteArray out = mountPoint + "/report.csv";
    const Outcome run = vexmoor(arguments, out);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, QByteArray("vexmoor report: cannot write the output: ") +
                           std::strerror(ENOSPC) + "\n");
    const QByteArray written = readAll(out);
    EXPECT_TRUE(written.startsWith("file,fileTime,")) << written.left(100).data();
    EXPECT_LT(written.count('\n'), 201);
}

TEST_F(ReportFaultsTest, NamesThatAreNotUtf8AreLoadedAndWrittenAsTheirBytes) {
    const QByteArray utf8Name = "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0.sav";  // "Игра.sav"
    const QByteArray cp1251Name = "\xD1\xEE\xF5\xF0.SAV";                // "Сохр.SAV"
    write(utf8Name, SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    write(cp1251Name, SaveBuilder().pad(8).game(200, 3725000).rpls("TTTE"));
    write("notes.txt", SaveBuilder().pad(8));
    ASSERT_EQ(::mkdir(path("folder.sav").constData(), 0700), 0);

    Outcome run = vexmoor({"--csv", folder});
    EXPECT_EQ(run.status, 0) << run.err.data();
    QList<QByteArray> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 3) << run.out.data();
    EXPECT_TRUE(rows[1].startsWith(path(utf8Name) + ",")) << rows[1].data();
    EXPECT_TRUE(rows[2].startsWith(path(cp1251Name) + ",")) << rows[2].data();

    run = vexmoor({folder});
    EXPECT_EQ(run.status, 0);
    rows = lines(run.out);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[2].startsWith(path(cp1251Name) + "  ")) << rows[2].data();
    EXPECT_EQ(rows[1].indexOf(" 100 "), rows[2].indexOf(" 200 ") + 4);  // aligned as shown

    run = vexmoor({"--json", folder});
    EXPECT_EQ(run.status, 0);
    rows = lines(run.out);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].contains(R"(/\udcd1\udcee\udcf5\udcf0.SAV")")) << rows[1].data();
    EXPECT_EQ(fsencode(jsonObject(rows[0])["file"].toString()), path(utf8Name));
    EXPECT_EQ(fsencode(jsonObject(rows[1])["file"].toString()), path(cp1251Name));
    EXPECT_EQ(jsonObject(rows[1])["turn"].toInt(), 200);

    // A Latin-1 name given as an argument ("été.sav").
    const QByteArray latin1Name = "\xE9t\xE9.sav";
    write(latin1Name, SaveBuilder().pad(8).game(300, 3725000).rpls("TTTE"));
    run = vexmoor({"--csv", path(latin1Name)});
    EXPECT_EQ(run.status, 0) << run.err.data();
    rows = lines(run.out);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].startsWith(path(latin1Name) + ",")) << rows[1].data();
    EXPECT_TRUE(rows[1].contains(",300,")) << rows[1].data();
}

// Names made to rewrite a terminal: one that erases the row above it, one that writes the
// clipboard (OSC 52), one that sets the window's title, C1 controls as a single byte and
// as UTF-8, one with a line break. The table and the messages show their control characters
// as escapes; every row stays one line.
TEST_F(ReportFaultsTest, ControlCharactersOfNamesNeverReachTheTerminal) {
    const std::pair<QByteArray, QByteArray> names[] = {
        {"b\r\x1b[1A\x1b[2Kok.SAV", "b\\r\\u001b[1A\\u001b[2Kok.SAV"},
        {"\x1b]52;c;aGVsbG8=\x07.sav", "\\u001b]52;c;aGVsbG8=\\u0007.sav"},
        {"\x1b]0;owned\x1b\\.sav", "\\u001b]0;owned\\u001b\\.sav"},
        {"csi\x9b"
         "2J.sav",
         "csi\\x9b2J.sav"},
        {"osc\xC2\x9D"
         "0;t\x07.sav",
         "osc\\u009d0;t\\u0007.sav"},
        {"two\nlines.sav", "two\\nlines.sav"},
    };
    for (const auto& [name, shown] : names)
        write(name, SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    const QByteArray missing = path("\x1b]0;gone\x07.sav");
    ASSERT_EQ(::mkdir(path("\x1b[2Jempty").constData(), 0700), 0);

    const Outcome run = vexmoor({folder, missing, path("\x1b[2Jempty")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(testing::firstControlByte(run.out), -1) << run.out.data();
    const QList<QByteArray> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 1 + 6 + 1) << run.out.data();
    for (const auto& name : names) {
        const QByteArray start = folder + '/' + name.second + "  ";
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [&](const QByteArray& row) {
            return row.startsWith(start);
        })) << start.data();
    }
    const QByteArray missingShown = folder + "/\\u001b]0;gone\\u0007.sav";
    EXPECT_TRUE(rows.back().startsWith(missingShown + "  ")) << rows.back().data();
    EXPECT_TRUE(rows.back().contains("  error: Cannot open \"" + missingShown + "\": "))
        << rows.back().data();
    EXPECT_EQ(run.err, "vexmoor report: no saves in " + folder + "/\\u001b[2Jempty\n");
    ::rmdir(path("\x1b[2Jempty").constData());

    // The other forms carry the bytes for programs: JSON escapes them, CSV keeps them, but
    // not when it goes to a terminal (`script` gives the command one).
    const Outcome json = vexmoor({"--json", folder});
    EXPECT_EQ(testing::firstControlByte(json.out), -1) << json.out.data();
    const Outcome csv = vexmoor({"--csv", path(names[0].first)});
    EXPECT_TRUE(lines(csv.out).value(1).startsWith("\"" + path(names[0].first) + "\","))
        << csv.out.data();
    QProcess terminal;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VEXMOOR", VEXMOOR_EXECUTABLE);
    environment.insert("SAVE", QFile::decodeName(path(names[0].first)));
    terminal.setProcessEnvironment(environment);
    terminal.start("script", {"-qec", "exec \"$VEXMOOR\" report --csv \"$SAVE\"", "/dev/null"});
    ASSERT_TRUE(terminal.waitForFinished(60000));
    const QByteArray shown = terminal.readAllStandardOutput().replace("\r\n", "\n");
    EXPECT_EQ(terminal.exitCode(), 0) << shown.data();
    EXPECT_EQ(testing::firstControlByte(shown), -1) << shown.data();
    EXPECT_TRUE(shown.contains("\n\"" + path(names[0].second) + "\",")) << shown.data();
}

// A save handed over as b.Sav or d.sAv is as much a save of the folder as the game's own
// a.SAV: none is left out, and nothing but those is taken.
TEST_F(ReportFaultsTest, AFolderStandsForItsSavesWhateverTheCaseOfTheirExtension) {
    const QByteArray saves[] = {"a.SAV", "b.Sav", "c.sav", "d.sAv"};
    for (const QByteArray& name : saves)
        write(name, SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    for (const char* name : {"e.txt", "f.sav.bak", "gsav"})
        write(name, SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    const Outcome run = vexmoor({"--json", folder});
    EXPECT_EQ(run.status, 0) << run.err.data();
    QList<QByteArray> files;
    for (const QByteArray& row : lines(run.out))
        files << jsonObject(row)["file"].toString().toUtf8();
    EXPECT_EQ(files,
              (QList<QByteArray>{path("a.SAV"), path("b.Sav"), path("c.sav"), path("d.sAv")}));
}

// Every entry a folder lists as a save is in the report, those that fail to load too.
TEST_F(ReportFaultsTest, AFolderEntryThatCannotBeLoadedIsARow) {
    write("a.sav", SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    ASSERT_EQ(::symlink("gone", path("b.sav").constData()), 0);
    const Outcome run = vexmoor({"--json", folder});
    EXPECT_EQ(run.status, 1);
    const QList<QByteArray> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 2) << run.out.data();
    const QJsonObject dangling = jsonObject(rows[1]);
    EXPECT_EQ(dangling["file"].toString(), QFile::decodeName(path("b.sav")));
    EXPECT_TRUE(dangling["error"].toString().contains(std::strerror(ENOENT))) << rows[1].data();
}

// The shipped profile of a standard single-player competition against the real saves:
// cotm162 is Conquests 1.22 on Deity, a standard map, 9 players; unc-test a 4-player game
// on Warlord, a tiny map, with respawning AI players.
TEST_F(ReportFaultsTest, AProfileJudgesEachSaveBesideItsLight) {
    const QByteArray profile = VEXMOOR_PROFILES_DIR "/conquests-1.22-deity.json";
    const QByteArray saves = VEXMOOR_TEST_DATA_DIR "/civ3-saves";
    Outcome run = vexmoor({"--json", "--profile", profile, saves});
    EXPECT_EQ(run.status, 0) << run.err.data();  // a failed profile is a verdict, not a fault
    QList<QByteArray> rows = lines(run.out);
    ASSERT_EQ(rows.size(), 2) << run.out.data();
    const QJsonObject cotm = jsonObject(rows[0])["profile"].toObject();
    EXPECT_EQ(cotm["name"].toString(), "Conquests 1.22, Deity, standard map");
    EXPECT_TRUE(cotm["ok"].toBool());
    EXPECT_TRUE(cotm["reasons"].toArray().isEmpty());
    const QJsonObject unc = jsonObject(rows[1])["profile"].toObject();
    EXPECT_FALSE(unc["ok"].toBool());
    EXPECT_EQ(unc["reasons"].toVariant().toStringList(),
              QStringList({"difficulty Warlord, not Deity", "map size Tiny, not Standard",
                           "4 players, fewer than 8", "rule respawnAiPlayers is on"}));

    run = vexmoor({"--csv", "--profile", profile, saves});
    rows = lines(run.out);
    ASSERT_EQ(rows.size(), 3) << run.out.data();
    EXPECT_TRUE(rows[0].endsWith(",footprint,profile,error")) << rows[0].data();
    EXPECT_TRUE(rows[1].endsWith(",ok,")) << rows[1].data();
    EXPECT_TRUE(
        rows[2].endsWith(",\"failed: difficulty Warlord, not Deity; map size Tiny, not "
                         "Standard; 4 players, fewer than 8; rule respawnAiPlayers is on\","))
        << rows[2].data();

    run = vexmoor({"--profile", profile, saves});
    rows = lines(run.out);
    ASSERT_EQ(rows.size(), 3) << run.out.data();
    EXPECT_TRUE(rows[0].endsWith("  Integrity  Profile")) << rows[0].data();
    EXPECT_TRUE(rows[1].endsWith("  ok         ok")) << rows[1].data();

    // Without a profile the table and the CSV are as they always were.
    run = vexmoor({"--csv", saves});
    EXPECT_TRUE(lines(run.out)[0].endsWith(",footprint,error"));
    EXPECT_TRUE(lines(vexmoor({saves}).out)[0].endsWith("  Integrity"));
}

// The example profiles of competitions on the real saves as a referee gets them: unc-test
// (a game going on, 4 players on a tiny map) at turn 0 (4000 BC), at turn 80 (1000 BC) and
// as it is (turn 258), and cotm162 (the turn after its human player's victory).
TEST_F(ReportFaultsTest, TheExampleProfilesOfCompetitions) {
    const QByteArray saves = VEXMOOR_TEST_DATA_DIR "/civ3-saves/";
    const std::string unc = readAll(saves + "unc-test.sav").toStdString();
    const auto writeBytes = [&](const QByteArray& name, const std::string& bytes) {
        QFile file(QFile::decodeName(path(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qint64(bytes.size()));
    };
    writeBytes("1-4000bc.sav", testing::SeriesSave(unc).turn(0).bytes());
    writeBytes("2-1000bc.sav", testing::SeriesSave(unc).turn(80).bytes());
    writeBytes("3-1340ad.sav", unc);
    writeBytes("4-cotm162.sav", readAll(saves + "cotm162.SAV").toStdString());
    const struct {
        const char* profile;
        std::vector<QByteArray> cells;  // the profile's cell of each save, as CSV writes it
    } cases[] = {
        {"hall-of-fame-conquests.json",
         {"ok (save 4000 BC)",
          "\"failed: not a save the profile asks for: 4000 BC (year -1000, not -4000) or after "
          "the victory (no victory stored)\"",
          "\"failed: not a save the profile asks for: 4000 BC (year 1340, not -4000) or after "
          "the victory (no victory stored)\"",
          "ok (save after the victory)"}},
        {"quick-start-1000bc.json",
         {"\"failed: year -4000, not -1000\"", "ok", "\"failed: year 1340, not -1000\"",
          "\"failed: year 1230, not -1000\""}},
        {"cotm162-three-classes.json",
         {"\"failed: map size Tiny, not Standard; 4 players, fewer than 8; another game: "
          "fingerprint 20c443559b2f43f5, not 551b5070bd303f41 (Open), 0000000000000c01 "
          "(Conquest) or 0000000000000c02 (Predator); another map: seed 492735, not 319381626 "
          "(Open, Conquest, Predator); no victory stored\"",
          "", "", "ok (start file Open)"}},
    };
    for (const auto& c : cases) {
        const Outcome run = vexmoor(
            {"--csv", "--profile", VEXMOOR_PROFILES_DIR "/" + QByteArray(c.profile), folder});
        EXPECT_EQ(run.status, 0) << run.err.data();
        const QList<QByteArray> rows = lines(run.out);
        ASSERT_EQ(rows.size(), 5) << run.out.data();
        for (std::size_t i = 0; i < c.cells.size(); ++i) {
            if (c.cells[i].isEmpty()) continue;  // as the first, another game
            EXPECT_TRUE(rows[qsizetype(i) + 1].endsWith("," + c.cells[i] + ","))
                << c.profile << "\n"
                << rows[qsizetype(i) + 1].data();
        }
    }
}

TEST_F(ReportFaultsTest, EveryShippedProfileIsValid) {
    const QDir shipped(QStringLiteral(VEXMOOR_PROFILES_DIR));
    const QStringList names = shipped.entryList({"*.json"}, QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        const Outcome run =
            vexmoor({"--json", "--profile", QFile::encodeName(shipped.filePath(name)),
                     VEXMOOR_TEST_DATA_DIR "/civ3-saves/cotm162.SAV"});
        EXPECT_EQ(run.status, 0) << name.toStdString() << ": " << run.err.data();
        EXPECT_TRUE(jsonObject(lines(run.out).value(0))["profile"].isObject())
            << name.toStdString();
    }
}

TEST_F(ReportFaultsTest, AProfileThatCannotBeUsedEndsTheCommandBeforeAnySave) {
    write("a.sav", SaveBuilder().pad(8).game(100, 3725000).rpls("TTTE"));
    QFile unknownRule(QFile::decodeName(path("unknown-rule.json")));
    ASSERT_TRUE(unknownRule.open(QIODevice::WriteOnly));
    unknownRule.write(R"({"name": "cup", "forbiddenRules": ["regicide", "barbarians"]})");
    unknownRule.close();
    QFile broken(QFile::decodeName(path("broken.json")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("{\"name\": \"cup\",\n \"minPlayers\": 8,\n}\n");
    broken.close();

    const std::pair<QByteArray, QByteArray> cases[] = {
        {path("missing.json"),
         "Cannot read the profile \"" + path("missing.json") + "\": No such file or directory"},
        {folder, "Cannot read the profile \"" + folder + "\": "},
        {path("unknown-rule.json"),
         "The profile \"" + path("unknown-rule.json") +
             "\" is not valid: line 1, column 48: \"forbiddenRules\": \"barbarians\" is not a "
             "rule this program reads"},
        {path("broken.json"), "The profile \"" + path("broken.json") +
                                  "\" is not valid: line 3, column 1: expected a key in quotes"},
    };
    for (const auto& [file, message] : cases) {
        for (const char* command : {"report", "watch"}) {
            const Outcome run = command == std::string_view("report")
                                    ? vexmoor({"--profile", file, path("a.sav")})
                                    : vexmoorCommand({command, "--profile", file, folder});
            EXPECT_EQ(run.status, 2) << command << " " << file.data();
            EXPECT_TRUE(run.err.startsWith(QByteArray("vexmoor ") + command + ": " + message))
                << run.err.data();
            EXPECT_TRUE(run.out.isEmpty()) << run.out.data();
        }
    }
}

// Profiles as users and hostile files hand them over: a FIFO or a device is refused without
// waiting for it, an empty name gets the program's own message and nothing of Qt's, keys
// with control characters are shown escaped, and a byte order mark is no fault.
TEST_F(ReportFaultsTest, ProfilesThatAreNotPlainFilesOrHoldControlCharacters) {
    write("a.sav", SaveBuilder().raw("CIV3").pad(4).game(100, 3725000).rpls("TTTE"));
    ASSERT_EQ(::mkfifo(path("fifo.json").constData(), 0600), 0);
    QFile escape(QFile::decodeName(path("escape.json")));
    ASSERT_TRUE(escape.open(QIODevice::WriteOnly));
    escape.write(R"({"name": "cup", "\u001b[2J\n": 1})");  // a key that clears the screen
    escape.close();
    const std::pair<QByteArray, QByteArray> cases[] = {
        {path("fifo.json"),
         "Cannot read the profile \"" + path("fifo.json") + "\": it is not a regular file"},
        {"/dev/zero", "Cannot read the profile \"/dev/zero\": it is not a regular file"},
        {"", "Cannot read the profile \"\": No such file or directory"},
        {path("escape.json"),
         "The profile \"" + path("escape.json") +
             "\" is not valid: line 1, column 17: unknown key \"\\u001b[2J\\n\""},
    };
    for (const auto& [file, message] : cases) {
        for (const char* command : {"report", "watch"}) {
            const Outcome run = command == std::string_view("report")
                                    ? vexmoor({"--profile", file, path("a.sav")})
                                    : vexmoorCommand({command, "--profile", file, folder});
            EXPECT_EQ(run.status, 2) << command << " " << file.data();
            EXPECT_EQ(run.err, QByteArray("vexmoor ") + command + ": " + message + "\n");
            EXPECT_TRUE(run.out.isEmpty()) << run.out.data();
        }
    }

    QFile marked(QFile::decodeName(path("marked.json")));
    ASSERT_TRUE(marked.open(QIODevice::WriteOnly));
    marked.write("\xEF\xBB\xBF{\"name\": \"cup\"}\r\n");
    marked.close();
    const Outcome run = vexmoor({"--json", "--profile", path("marked.json"), path("a.sav")});
    EXPECT_EQ(run.status, 0) << run.err.data();
    EXPECT_EQ(jsonObject(run.out)["profile"].toObject()["name"].toString(), "cup");
}

}  // namespace
}  // namespace vexmoor

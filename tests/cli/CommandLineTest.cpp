// The program's command line as a whole: help, the version, mistyped commands, options
// that do not go together, and "-" for standard input and output.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "tests/support/FileTesting.h"
#include "tests/support/SaveBuilder.h"

namespace vexmoor {
namespace {

const QString kSaves = QStringLiteral(VEXMOOR_TEST_DATA_DIR "/civ3-saves");

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

// Where a run's standard input and output come from and go to, and what else it needs.
struct Streams {
    QString in;   // a file for standard input; none: empty
    QString out;  // a file for standard output; none: captured
    QString folder;
    bool display = false;  // an offscreen display, for a run that opens the window
    QString platform;      // else a platform for Qt (QT_QPA_PLATFORM), none when empty
};

Streams input(const QString& file) {
    Streams streams;
    streams.in = file;
    return streams;
}

Streams output(const QString& file) {
    Streams streams;
    streams.out = file;
    return streams;
}

Streams inFolder(const QString& folder, bool display = false) {
    Streams streams;
    streams.folder = folder;
    streams.display = display;
    return streams;
}

Outcome vexmoor(const QStringList& arguments, const Streams& streams = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    if (streams.display) {
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert("VEXMOOR_EXIT_AFTER_FIRST_FRAME", "1");
    } else if (!streams.platform.isEmpty()) {
        environment.insert("QT_QPA_PLATFORM", streams.platform);
    }
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(streams.in.isEmpty() ? QProcess::nullDevice() : streams.in);
    if (!streams.out.isEmpty()) process.setStandardOutputFile(streams.out);
    if (!streams.folder.isEmpty()) process.setWorkingDirectory(streams.folder);
    process.start(QStringLiteral(VEXMOOR_EXECUTABLE), arguments);
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << arguments.join(' ').toStdString();
    return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
}

const QStringList kCommands = {"expand", "report", "watch", "help", "version"};

TEST(ProgramHelpTest, ListsEveryCommandOnALineOfItsOwn) {
    const Outcome help = vexmoor({"help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.err.isEmpty());
    EXPECT_TRUE(help.out.startsWith("Usage: vexmoor [FILE]\n")) << help.out.data();
    const QList<QByteArray> lines = help.out.split('\n');
    for (const QString& command : kCommands) {
        const QByteArray start = "  " + command.toUtf8() + ' ';
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const QByteArray& line) { return line.startsWith(start); }),
                  1)
            << command.toStdString();
    }
    // Every way of asking gives the same text, also after a file name; none opens the window.
    for (const QStringList& arguments :
         {QStringList{"--help"}, QStringList{"-h"}, QStringList{"game.sav", "--help"},
          QStringList{"help", "help"}}) {
        const Outcome run = vexmoor(arguments);
        EXPECT_EQ(run.status, 0) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.out, help.out) << arguments.join(' ').toStdString();
    }
    EXPECT_FALSE(help.out.contains("help-all"));
}

TEST(ProgramHelpTest, EachCommandHasItsUsageLineAndNoOptionItWouldRefuse) {
    for (const char* name : {"expand", "report", "watch"}) {
        const QString command = QString::fromLatin1(name);
        SCOPED_TRACE(command.toStdString());
        const Outcome run = vexmoor({command, "--help"});
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.out.startsWith("Usage: vexmoor " + command.toUtf8() + " ["))
            << run.out.data();
        EXPECT_FALSE(run.out.contains("help-all"));
        EXPECT_FALSE(run.out.contains(VEXMOOR_EXECUTABLE));
        EXPECT_EQ(vexmoor({"help", command}).out, run.out);
        EXPECT_EQ(vexmoor({command, "-h"}).out, run.out);
    }
}

TEST(ProgramHelpTest, TheVersionIsTheProjects) {
    for (const char* asked : {"version", "--version", "-v"}) {
        const Outcome run = vexmoor({asked});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "vexmoor " VEXMOOR_VERSION "\n") << asked;
    }
}

// Help and the version fail like any output that cannot be written.
TEST(ProgramHelpTest, AnAnswerThatCannotBeWrittenFails) {
    const struct {
        QStringList arguments;
        QByteArray prefix;
    } cases[] = {
        {{"help"}, "vexmoor: "},
        {{"--help"}, "vexmoor: "},
        {{"version"}, "vexmoor: "},
        {{"expand", "--help"}, "vexmoor expand: "},
        {{"report", "--help"}, "vexmoor report: "},
        {{"watch", "--help"}, "vexmoor watch: "},
    };
    for (const auto& [arguments, prefix] : cases) {
        const Outcome run = vexmoor(arguments, output("/dev/full"));
        EXPECT_EQ(run.status, 1) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err, prefix + "cannot write the output: No space left on device\n");
    }
}

// A mistyped command is told without a display; a file by such a name still opens.
TEST(UnknownCommandTest, IsRefusedUnlessAFileHasThatName) {
    testing::Scratch scratch;
    ASSERT_FALSE(scratch.write("game", "a save without an extension").isEmpty());
    for (const QStringList& arguments :
         {QStringList{"reprot", "saves/"}, QStringList{"reprot"}, QStringList{"help", "reprot"}}) {
        const Outcome run = vexmoor(arguments, inFolder(scratch.folder()));
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err, "vexmoor: unknown command 'reprot' (see vexmoor --help)\n");
        EXPECT_TRUE(run.out.isEmpty());
    }
    const Outcome opened = vexmoor({"game"}, inFolder(scratch.folder(), true));
    EXPECT_EQ(opened.status, 0) << opened.err.data();
}

// Without a display the window says what to do in one line, exit 2, instead of Qt's abort;
// a platform named that cannot start (xcb without a display) ends the same way, after
// Qt's own words of why.
TEST(WindowStartTest, WithoutADisplayTheWindowSaysThatReportReadsTheSave) {
    const QString save = kSaves + "/cotm162.SAV";
    for (const QStringList& arguments : {QStringList{save}, QStringList{}}) {
        const Outcome run = vexmoor(arguments);
        EXPECT_EQ(run.status, 2) << run.err.data();
        EXPECT_EQ(run.err,
                  "vexmoor: the window needs a display, and none is set (DISPLAY, "
                  "WAYLAND_DISPLAY); vexmoor report FILE reads a save without one\n");
        EXPECT_TRUE(run.out.isEmpty());
    }
    Streams xcb;
    xcb.platform = "xcb";
    const Outcome run = vexmoor({save}, xcb);
    EXPECT_EQ(run.status, 2) << run.err.data();
    EXPECT_TRUE(
        run.err.endsWith("\nvexmoor: the window needs a display, and cannot open one "
                         "(QT_QPA_PLATFORM=xcb); vexmoor report FILE reads a save "
                         "without one\n"))
        << run.err.data();
}

TEST(CommandLineTest, OptionsThatCannotBeUsedAreNamed) {
    testing::Scratch scratch;
    const QString save = scratch.write("a.sav", "plain");
    const struct {
        QStringList arguments;
        QByteArray message;
    } cases[] = {
        {{"report", "--json", "--csv", save}, "report: --json and --csv cannot be given together"},
        {{"watch", "--csv", "--json", scratch.folder()},
         "watch: --json and --csv cannot be given together"},
        {{"report", "--jobs", "0", save}, "report: --jobs takes a whole number from 1 up, not '0'"},
        {{"report", "--jobs=two", save},
         "report: --jobs takes a whole number from 1 up, not 'two'"},
        {{"report", "-", save, "-"}, "report: - (standard input) can be given only once"},
        {{"report", "--help-all", save}, "report: Unknown option 'help-all'."},
        {{"expand", save}, "expand: usage: vexmoor expand [--force] IN OUT"},
    };
    for (const auto& [arguments, message] : cases) {
        const Outcome run = vexmoor(arguments);
        EXPECT_EQ(run.status, 2) << arguments.join(' ').toStdString();
        EXPECT_EQ(run.err, "vexmoor " + message + "\n");
        EXPECT_TRUE(run.out.isEmpty());
    }
}

// A folder without saves is told, so a report redirected to a file is not silently empty;
// the other arguments are still reported.
TEST(CommandLineTest, AFolderWithoutSavesFailsTheReport) {
    testing::Scratch scratch;
    ASSERT_EQ(::mkdir(scratch.path("empty").constData(), 0700), 0);
    scratch.write("empty/notes.txt", "not a save");
    scratch.write("empty/odd.sav.bak", "not taken: it does not end in .sav");
    const QString empty = scratch.path("empty");
    Outcome run = vexmoor({"report", "--csv", empty});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "vexmoor report: no saves in " + empty.toUtf8() + "\n");
    EXPECT_EQ(run.out.count('\n'), 1);  // the header

    run = vexmoor({"report", "--json", empty, kSaves + "/unc-test.sav"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.count('\n'), 1);
    EXPECT_TRUE(run.out.contains("\"turn\":258"));
}

QByteArray sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

TEST(StandardStreamsTest, ReportReadsASaveFromStandardInput) {
    const Outcome run = vexmoor({"report", "--json", "-"}, input(kSaves + "/cotm162.SAV"));
    EXPECT_EQ(run.status, 0) << run.err.data();
    const QJsonObject row = QJsonDocument::fromJson(run.out).object();
    EXPECT_EQ(row["file"].toString(), "-");
    EXPECT_EQ(row["turn"].toInt(), 238);
    EXPECT_EQ(row["reloads"].toInt(), 197);
    EXPECT_EQ(row["integrity"].toString(), "ok");

    // More than any save can be is refused by its size; a file called "-" is "./-".
    testing::Scratch scratch;
    const QString tooLarge = scratch.write("large", QByteArray(12'000'002, 'x'));
    const Outcome large = vexmoor({"report", "--json", "-"}, input(tooLarge));
    EXPECT_EQ(large.status, 1);
    EXPECT_TRUE(large.out.contains("\"error\":") && large.out.contains("too large"))
        << large.out.data();
    scratch.write("-", "plain");
    const Outcome dashFile = vexmoor({"report", "--json", "./-"}, inFolder(scratch.folder()));
    EXPECT_TRUE(dashFile.out.contains("\"file\":\"./-\",\"fileTime\"")) << dashFile.out.data();
}

TEST(StandardStreamsTest, ExpandReadsAndWritesStandardStreams) {
    testing::Scratch scratch;
    const QString expanded = scratch.path("expanded");
    Outcome run = vexmoor({"expand", kSaves + "/cotm162.SAV", "-"}, output(expanded));
    EXPECT_EQ(run.status, 0) << run.err.data();
    const QByteArray bytes = testing::contents(expanded.toUtf8());
    EXPECT_EQ(sha256(bytes), "5b9a262c3904ef61d4d132ccae2bdb43e69ff046465db8b6f20bfbf92b9fb8cf");

    run = vexmoor({"expand", "-", scratch.path("copy.sav")}, input(kSaves + "/cotm162.SAV"));
    EXPECT_EQ(run.status, 0) << run.err.data();
    EXPECT_EQ(testing::contents(scratch.path("copy.sav")), bytes);

    // A cut save on standard input is not written over the file it comes from.
    QFile whole(kSaves + "/cotm162.SAV");
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray cut = whole.read(100'000);
    const QString cutSave = scratch.write("cut.SAV", cut);
    run = vexmoor({"expand", "-", cutSave}, input(cutSave));
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains("not writing over - itself")) << run.err.data();
    EXPECT_EQ(testing::contents(cutSave.toUtf8()), cut);
}

}  // namespace
}  // namespace vexmoor

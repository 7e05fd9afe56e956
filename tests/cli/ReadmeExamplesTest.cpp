// Every command shown in a `console` block of the README prints what the README shows.
//
// The examples run with bash in a scratch folder that holds the saves they name (copies of
// the real test saves with fixed times) and profiles/; `watch` gets its saves copied in while it
// runs, one after the other. When the program's output changes on purpose (a new report key), renew
// the README with VEXMOOR_RENEW_README=1 and read the diff:
//   VEXMOOR_RENEW_README=1 ctest --test-dir BUILD -R ReadmeExamples
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include "tests/support/FileTesting.h"

namespace vexmoor {
namespace {

const QByteArray kSaves = VEXMOOR_TEST_DATA_DIR "/civ3-saves/";

// A save the examples name: where it comes from and, for the saves already there, its time
// (for `watch`, which prints saves that appear, none: it is copied in while watched).
struct ExampleSave {
    QByteArray name;
    QByteArray source;
    std::int64_t modified;  // seconds since 1970 (UTC); 0: copied in by the watch
};

const ExampleSave kExampleSaves[] = {
    {"saves/game-001.sav", "unc-test.sav", 1079294732},  // 2004-03-14T21:05:32 in Berlin
    {"saves/game-002.SAV", "cotm162.SAV", 1352923532},   // 2012-11-14T21:05:32
    {"unpacked/\xD1\xEE\xF5\xF0.sav", "unc-test.sav", 1352923532},
    {"game/Gandhi of the Indians, 1340 AD.SAV", "unc-test.sav", 0},
    {"game/Conquests Autosave 1230 AD.SAV", "cotm162.SAV", 0},
};

struct Example {
    qsizetype firstLine;  // of the command, in the README's lines
    qsizetype lineCount;  // the command and its output
    QByteArray command;
    QByteArray output;
};

// The `$ ` commands of the console blocks, each with the lines up to the next command or
// the end of the block (blank lines at its end belong to no output).
QList<Example> examplesIn(const QList<QByteArray>& lines) {
    QList<Example> examples;
    bool inConsole = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith("```")) {
            inConsole = !inConsole && lines[i] == "```console";
            continue;
        }
        if (!inConsole || !lines[i].startsWith("$ ")) continue;
        Example example{i, 1, lines[i].mid(2), {}};
        qsizetype end = i + 1;
        while (end < lines.size() && !lines[end].startsWith("$ ") && !lines[end].startsWith("```"))
            ++end;
        while (end > i + 1 && lines[end - 1].isEmpty())
            --end;
        for (qsizetype j = i + 1; j < end; ++j)
            example.output += lines[j] + '\n';
        example.lineCount = end - i;
        examples.append(example);
    }
    return examples;
}

class ReadmeExamples : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* folder : {"saves", "unpacked", "game", "bin"})
            ASSERT_EQ(::mkdir(scratch.path(folder).constData(), 0700), 0);
        ASSERT_EQ(::symlink(VEXMOOR_EXECUTABLE, scratch.path("bin/vexmoor").constData()), 0);
        ASSERT_EQ(::symlink(VEXMOOR_PROFILES_DIR, scratch.path("profiles").constData()), 0);
        for (const ExampleSave& save : kExampleSaves) {
            if (save.modified == 0) continue;
            ASSERT_FALSE(
                scratch.write(save.name, testing::contents(kSaves + save.source)).isEmpty());
            const timespec times[2] = {{0, UTIME_OMIT}, {time_t(save.modified), 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, scratch.path(save.name).constData(), times, 0), 0);
        }
    }

    QProcess* start(const QByteArray& command) {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", scratch.path("bin") + ':' + environment.value("PATH"));
        environment.insert("TZ", "Europe/Berlin");
        process->setProcessEnvironment(environment);
        process->setWorkingDirectory(QFile::decodeName(scratch.folder()));
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start("bash", {"-c", "exec " + QString::fromUtf8(command)});
        return process;
    }

    QByteArray run(const QByteArray& command) {
        std::unique_ptr<QProcess> process(start(command));
        EXPECT_TRUE(process->waitForFinished(60000)) << command.data();
        return process->readAll();
    }

    // `watch`: copies each watched save in once the output before it has come, then stops
    // the watch as Ctrl+C would.
    QByteArray watch(const QByteArray& command, const QByteArray& expected) {
        std::unique_ptr<QProcess> process(start(command));
        EXPECT_TRUE(process->waitForStarted());
        QByteArray output;
        const auto waitForLines = [&](qsizetype count) {
            const QDeadlineTimer deadline(20000);
            while (output.count('\n') < count && !deadline.hasExpired() &&
                   process->state() == QProcess::Running) {
                process->waitForReadyRead(100);
                output += process->readAll();
            }
        };
        waitForLines(1);  // the header: the folder is watched
        qsizetype lines = 1;
        for (const ExampleSave& save : kExampleSaves) {
            if (save.modified != 0 || !expected.contains(save.name)) continue;
            const QByteArray whole =
                scratch.write("copying", testing::contents(kSaves + save.source));
            EXPECT_EQ(::rename(whole.constData(), scratch.path(save.name).constData()), 0);
            waitForLines(++lines);
        }
        process->terminate();
        EXPECT_TRUE(process->waitForFinished(20000));
        return output + process->readAll();
    }

    testing::Scratch scratch;
};

TEST_F(ReadmeExamples, AreWhatTheProgramPrints) {
    const QByteArray readmePath = VEXMOOR_README;
    const QByteArray readme = testing::contents(readmePath);
    QList<QByteArray> lines = readme.split('\n');
    const QList<Example> examples = examplesIn(lines);
    EXPECT_GE(examples.size(), 4);
    // Renewed from the last example up, so that the line numbers before stay valid.
    const bool renew = qEnvironmentVariableIsSet("VEXMOOR_RENEW_README");
    bool renewed = false;
    for (auto example = examples.rbegin(); example != examples.rend(); ++example) {
        const bool watches = example->command.startsWith("vexmoor watch ");
        const QByteArray actual =
            watches ? watch(example->command, example->output) : run(example->command);
        if (actual == example->output) continue;
        if (!renew) {
            ADD_FAILURE() << "README.md line " << example->firstLine + 1 << ": $ "
                          << example->command.data() << "\nshows:\n"
                          << example->output.data() << "prints:\n"
                          << actual.data();
            continue;
        }
        QList<QByteArray> replacement{"$ " + example->command};
        replacement += actual.chopped(actual.endsWith('\n') ? 1 : 0).split('\n');
        if (actual.isEmpty()) replacement.removeLast();
        lines.remove(example->firstLine, example->lineCount);
        for (qsizetype i = 0; i < replacement.size(); ++i)
            lines.insert(example->firstLine + i, replacement[i]);
        renewed = true;
    }
    if (renewed) {
        EXPECT_TRUE(testing::writeFile(readmePath, lines.join('\n'))) << readmePath.data();
    }
}

}  // namespace
}  // namespace vexmoor

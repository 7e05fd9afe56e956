#include "app/cli/Cli.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <string_view>

#include "app/cli/ExpandCommand.h"
#include "app/cli/OutputChannel.h"
#include "app/cli/ReportCommand.h"
#include "app/cli/WatchCommand.h"
#include "savefile/FilePath.h"

namespace vexmoor {

namespace {

constexpr char kVersion[] = VEXMOOR_VERSION;

struct Command {
    const char* name;
    const char* summary;
    int (*run)(const QList<QByteArray>& arguments);
};

int help(const QList<QByteArray>& arguments);
int version(const QList<QByteArray>& arguments);

// Every command, in the order the help lists them.
constexpr Command kCommands[] = {
    {"expand", "Write a save expanded (IN to OUT), with its modification time", expand},
    {"report", "Print the statistics and the reload control's verdict of saves", report},
    {"watch", "Print a report row for each save that settles in a folder", watch},
    {"help", "Show this help, or a command's: vexmoor help COMMAND", help},
    {"version", "Print the version", version},
};

const Command* commandNamed(std::string_view name) {
    for (const Command& command : kCommands)
        if (name == command.name) return &command;
    return nullptr;
}

bool isHelpOption(std::string_view argument) {
    return argument == "-h" || argument == "--help";
}

bool isVersionOption(std::string_view argument) {
    return argument == "-v" || argument == "--version";
}

// Letters, digits and '-', starting with a letter: what a mistyped command looks like, and
// no save's name (those end in .sav).
bool looksLikeCommandWord(std::string_view argument) {
    if (argument.empty() || !std::isalpha(static_cast<unsigned char>(argument[0]))) return false;
    for (const char c : argument)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
    return true;
}

bool exists(const char* path) {
    struct stat info;
    return ::lstat(path, &info) == 0;
}

const CommandErrors programErrors("");

// Writes text to standard output; 0, or 1 with the reason when it cannot be written.
int print(const QByteArray& text) {
    OutputChannel out(STDOUT_FILENO);
    out.write(text);
    return out.finish() ? 0 : programErrors.outputFailed(out);
}

QByteArray programHelp() {
    QByteArray text =
        "Usage: vexmoor [FILE]\n"
        "       vexmoor COMMAND [OPTION]... [ARGUMENT]...\n"
        "\n"
        "Reads a Civ3 save: turn, calendar year, playing time, reloads, time per session and\n"
        "reloads per hundred turns, and judges the reloads with a green, yellow or red light.\n"
        "Without a command it opens the window, and loads FILE there when one is given.\n"
        "\n"
        "Commands:\n";
    for (const Command& command : kCommands)
        text += "  " + QByteArray(command.name).leftJustified(9) + command.summary + '\n';
    text +=
        "\n"
        "Options:\n"
        "  -h, --help     Show this help.\n"
        "  -v, --version  Print the version.\n"
        "\n"
        "vexmoor COMMAND --help shows the options of a command.\n";
    return text;
}

int unknownCommand(const QByteArray& word) {
    programErrors.write(
        QStringLiteral("unknown command '%1' (see vexmoor --help)").arg(displayPath(word)));
    return 2;
}

// `vexmoor help [COMMAND]`: the program's help, or the command's own --help.
int help(const QList<QByteArray>& arguments) {
    if (arguments.size() < 2 || arguments[1].startsWith('-')) return print(programHelp());
    const Command* command = commandNamed(arguments[1].toStdString());
    if (!command) return unknownCommand(arguments[1]);
    if (command->run == help || command->run == version) return print(programHelp());
    return command->run({arguments[1], "--help"});
}

int version(const QList<QByteArray>&) {
    return print(QByteArray("vexmoor ") + kVersion + '\n');
}

}  // namespace

bool runsWithoutWindow(int argc, char** argv) {
    if (argc < 2) return false;
    if (commandNamed(argv[1])) return true;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i)
        if (isHelpOption(argv[i]) || isVersionOption(argv[i])) return true;
    return looksLikeCommandWord(argv[1]) && !exists(argv[1]);
}

int runCommand(const QList<QByteArray>& arguments) {
    // The commands' parsers take the command's name as their program name.
    if (const Command* command = commandNamed(arguments.value(0).toStdString()))
        return command->run(arguments);
    for (const QByteArray& argument : arguments) {
        if (argument == "--") break;
        if (isHelpOption(argument.toStdString())) return print(programHelp());
        if (isVersionOption(argument.toStdString())) return version(arguments);
    }
    return unknownCommand(arguments.value(0));
}

}  // namespace vexmoor

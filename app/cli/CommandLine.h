#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "app/cli/OutputChannel.h"

class QCommandLineParser;

namespace vexmoor {

// QCommandLineParser works on text; it is given each argument's bytes one character per
// byte (Latin-1), which the option names (ASCII) match and toLatin1() turns back into the
// exact bytes.
QStringList byteFaithfulText(const QList<QByteArray>& arguments);

// An option's value or a parser message as the user typed it, UTF-8 decoded.
QString typedText(const QString& byteFaithful);

// A command's parser with its description and -h/--help (and nothing the command would
// then refuse, such as Qt's --help-all).
void describeCommand(QCommandLineParser& parser, const QString& description);

// The command's help: "Usage: " + usage, then the description, options and arguments.
QString commandHelp(const QCommandLineParser& parser, const QString& usage);

// Parses a command's raw arguments. Gives the exit status when the command is not to run:
// 2 after a parse error (reported through errors), 0 once --help has printed the help with
// usage as its first line (1 when out could not take it); nothing when the command goes on.
std::optional<int> parseOrAnswer(QCommandLineParser& parser, const QString& usage,
                                 const QList<QByteArray>& arguments, OutputChannel& out,
                                 const CommandErrors& errors);

}  // namespace vexmoor

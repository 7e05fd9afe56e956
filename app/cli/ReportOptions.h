#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "app/cli/OutputChannel.h"
#include "app/cli/ReportRowLoader.h"
#include "core/CompetitionProfile.h"

class QCommandLineParser;

namespace vexmoor {

// QCommandLineParser works on text; it is given each argument's bytes one character per
// byte (Latin-1), which the option names (ASCII) match and toLatin1() turns back into the
// exact bytes.
QStringList byteFaithfulText(const QList<QByteArray>& arguments);

// An option's value or a parser message as the user typed it, UTF-8 decoded.
QString typedText(const QString& byteFaithful);

// Parses a command's raw arguments. Gives the exit status when the command is not to run:
// 2 after a parse error (reported through errors), 0 once --help has printed its text (1 when
// out could not take it); nothing when the command goes on.
std::optional<int> parseOrAnswer(QCommandLineParser& parser, const QList<QByteArray>& arguments,
                                 OutputChannel& out, const CommandErrors& errors);

enum class ReportForm { Table, Json, Csv };

// The options of the commands that print report rows (`report`, `watch`): the form of the
// rows, the reload control's three parameters and a competition's profile.
class ReportOptions {
  public:
    // Adds --json, --csv, --days, --sessions, --min-minutes and --profile to parser, which
    // must outlive this.
    explicit ReportOptions(QCommandLineParser& parser);

    // Both --json and --csv were given.
    bool formsConflict() const;
    ReportForm form() const;
    ReloadParameterTexts parameters() const;

    // The profile that --profile names, read and checked; none without the option. Throws
    // AppError when the file cannot be read or is not a valid profile.
    std::optional<core::CompetitionProfile> profile() const;

  private:
    const QCommandLineParser& parser_;
    const QCommandLineOption json_, csv_, days_, sessions_, minMinutes_, profile_;
};

}  // namespace vexmoor

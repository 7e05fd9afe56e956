#pragma once

#include <QCommandLineOption>
#include <QString>

#include <optional>

#include "app/cli/OutputChannel.h"
#include "app/cli/ReportRowLoader.h"
#include "core/judge/CompetitionProfile.h"
#include "core/judge/ReloadControl.h"
#include "core/report/ReportRow.h"

class QCommandLineParser;

namespace vexmoor {

enum class ReportForm { Table, Json, Csv };

// What every save of a report is judged with, settled before any save is read.
struct ReportSetup {
    core::ReloadParameters parameters;
    std::optional<core::CompetitionProfile> profile;

    core::ProfileColumn profileColumn() const {
        return profile ? core::ProfileColumn::Shown : core::ProfileColumn::Hidden;
    }
};

// The options of the commands that print report rows (`report`, `watch`): the form of the
// rows, the reload control's three parameters and a competition's profile.
class ReportOptions {
  public:
    // Adds --json, --csv, --days, --sessions, --min-minutes and --profile to parser, which
    // must outlive this.
    explicit ReportOptions(QCommandLineParser& parser);

    ReportForm form() const;

    // The forms given agree, the parameters are numbers the reload control takes whatever
    // the save, and the profile that --profile names can be read and is valid. Otherwise
    // says what is wrong through errors and gives nothing: the command ends with exit 2
    // before any save is read.
    std::optional<ReportSetup> setup(const CommandErrors& errors) const;

  private:
    ReloadParameterTexts parameters() const;
    // The profile that --profile names, read and checked; none without the option. Throws
    // AppError when the file cannot be read or is not a valid profile.
    std::optional<core::CompetitionProfile> profile() const;

    const QCommandLineParser& parser_;
    const QCommandLineOption json_, csv_, days_, sessions_, minMinutes_, profile_;
};

}  // namespace vexmoor

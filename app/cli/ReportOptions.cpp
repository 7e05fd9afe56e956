#include "app/cli/ReportOptions.h"

#include <QCommandLineParser>

#include <string>

#include "app/cli/CommandLine.h"
#include "app/cli/ProfileFile.h"
#include "common/AppError.h"
#include "core/judge/CompetitionProfile.h"
#include "core/util/CoreError.h"

namespace vexmoor {

namespace {

// An option of a reload parameter: its default is the core's, with the decimal point a report
// always reads, and its help names it.
QCommandLineOption parameterOption(const char* name, const char* help, const char* valueName,
                                   std::string core::ParameterTexts::*parameter) {
    const QString value = QString::fromStdString(core::defaultParameterTexts(".").*parameter);
    return QCommandLineOption(QString::fromLatin1(name), QString::fromLatin1(help).arg(value),
                              QString::fromLatin1(valueName), value);
}

}  // namespace

ReportOptions::ReportOptions(QCommandLineParser& parser)
    : parser_(parser),
      json_(QStringLiteral("json"), QStringLiteral("One JSON object per line.")),
      csv_(QStringLiteral("csv"), QStringLiteral("Comma-separated values with a header row.")),
      days_(parameterOption("days", "Playing period in days (%1).", "N",
                            &core::ParameterTexts::days)),
      sessions_(parameterOption("sessions", "Most sessions per day (%1).", "X",
                                &core::ParameterTexts::sessionsPerDay)),
      minMinutes_(parameterOption("min-minutes", "Least minutes per session (%1).", "M",
                                  &core::ParameterTexts::minSessionMinutes)),
      profile_(QStringLiteral("profile"),
               QStringLiteral("Check each save against a competition's profile (JSON)."),
               QStringLiteral("FILE")) {
    parser.addOptions({json_, csv_, days_, sessions_, minMinutes_, profile_});
}

std::optional<ReportSetup> ReportOptions::setup(const CommandErrors& errors) const {
    if (parser_.isSet(json_) && parser_.isSet(csv_)) {
        errors.write(QStringLiteral("--json and --csv cannot be given together"));
        return std::nullopt;
    }
    // The texts are the same for every save: a parameter that the reload control rejects
    // whatever the save ends the command before any file is read.
    try {
        return ReportSetup{checkReloadParameters(parameters()), profile()};
    } catch (const AppError& e) {
        errors.write(e.message());
        return std::nullopt;
    }
}

ReportForm ReportOptions::form() const {
    if (parser_.isSet(json_)) return ReportForm::Json;
    if (parser_.isSet(csv_)) return ReportForm::Csv;
    return ReportForm::Table;
}

ReloadParameterTexts ReportOptions::parameters() const {
    return {typedText(parser_.value(days_)), typedText(parser_.value(sessions_)),
            typedText(parser_.value(minMinutes_))};
}

std::optional<core::CompetitionProfile> ReportOptions::profile() const {
    if (!parser_.isSet(profile_)) return std::nullopt;
    const QByteArray name = parser_.value(profile_).toLatin1();
    const QByteArray text = readProfileFile(name, qsizetype(core::kLargestProfileBytes));
    try {
        return core::readCompetitionProfile(name.toStdString(),
                                            std::string_view(text.constData(), text.size()));
    } catch (const core::CoreError& e) {
        throw AppError(QString::fromStdString(e.message()));
    }
}

}  // namespace vexmoor

#include "app/window/DetailsPanel.h"

#include <QFormLayout>
#include <QLabel>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/ReportRow.h"
#include "core/SaveSeries.h"

namespace vexmoor {

namespace {

// A fact of the panel: the report's key whose value it shows, and its caption.
struct Fact {
    std::string_view key;
    const char* caption;
};

constexpr std::array<Fact, 18> kFacts{{
    {"integrity", "Integrity"},
    {"version", "Version"},
    {"product", "Product"},
    {"difficulty", "Difficulty"},
    {"difficultyLevel", "Difficulty level"},
    {"players", "Players"},
    {"humanPlayers", "Human players"},
    {"mapSize", "Map size"},
    {"mapSizeLevel", "Map size level"},
    {"seed", "Seed"},
    {"fingerprint", "Fingerprint"},
    {"victory", "Victory"},
    {"winner", "Winner"},
    {"turnLimit", "Turn limit"},
    {"year", "Year"},
    {"reloads", "Reloads"},
    {"rules", "Rules"},
    {"footprint", "Footprint"},
}};

const QString kNoValue = QStringLiteral("—");

QString objectNameOf(std::string_view key) {
    return QStringLiteral("Details_") + QString::fromLatin1(key.data(), qsizetype(key.size()));
}

// The report's text of key for this save, in a form that reads and wraps on screen, with
// the note a number needs ("-4000 (beyond the standard calendar)").
QString factText(const core::ReportRow& row, std::string_view key) {
    const std::optional<std::string> value = core::notedText(row, key);
    if (!value) {
        // The report has no victory before there is one; the panel says so.
        if (key == "victory" && row.identity.state == core::GameState::Running)
            return QStringLiteral("none yet");
        return kNoValue;
    }
    QString text = QString::fromStdString(*value);
    if (key == "rules" || key == "footprint") {
        if (text.isEmpty()) return QStringLiteral("none");
        text.replace(u';', QStringLiteral(", "));
    }
    return text;
}

}  // namespace

DetailsPanel::DetailsPanel(QWidget* parent) : QWidget(parent), form_(new QFormLayout(this)) {
    setObjectName(QStringLiteral("DetailsPanel"));
    form_->setContentsMargins(8, 6, 8, 8);
    form_->setVerticalSpacing(2);
    form_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    for (const Fact& fact : kFacts) {
        auto* value = new QLabel(kNoValue, this);
        value->setObjectName(objectNameOf(fact.key));
        value->setWordWrap(true);
        value->setTextFormat(Qt::PlainText);
        value->setAccessibleName(QString::fromLatin1(fact.caption));
        form_->addRow(QString::fromLatin1(fact.caption) + u':', value);
        values_.append(value);
    }
    const auto hiddenLine = [&](const char* name, const char* caption) {
        auto* value = new QLabel(this);
        value->setObjectName(QStringLiteral("Details_") + QLatin1String(name));
        value->setWordWrap(true);
        value->setTextFormat(Qt::PlainText);
        value->setAccessibleName(QString::fromLatin1(caption));
        form_->addRow(QString::fromLatin1(caption) + u':', value);
        form_->setRowVisible(value, false);
        return value;
    };
    interval_ = hiddenLine("interval", "Since previous");
    continuity_ = hiddenLine("continuity", "Continuity");
    watchStatus_ = hiddenLine("watching", "Watching");
}

void DetailsPanel::showSeriesPlace(const core::ReportRow* row) {
    const bool shown = row && row->series;
    interval_->setText(shown ? QString::fromStdString(core::intervalText(*row)) : QString());
    continuity_->setText(shown ? QString::fromStdString(core::continuityText(*row)) : QString());
    form_->setRowVisible(interval_, shown);
    form_->setRowVisible(continuity_, shown);
}

void DetailsPanel::showReading(const core::SaveReading& reading) {
    core::ReportRow row;
    row.facts = reading.facts;
    row.identity = reading.identity;
    row.integrity = reading.integrity;
    for (std::size_t i = 0; i < kFacts.size(); ++i)
        values_[qsizetype(i)]->setText(factText(row, kFacts[i].key));
}

void DetailsPanel::showWatchStatus(const QString& status) {
    watchStatus_->setText(status);
    form_->setRowVisible(watchStatus_, !status.isEmpty());
}

}  // namespace vexmoor

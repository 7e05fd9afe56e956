#include "app/window/DetailsPanel.h"

#include <QFormLayout>
#include <QLabel>
#include <string_view>

#include "core/report/FactTexts.h"
#include "core/report/ReportRow.h"
#include "core/report/SeriesRows.h"

namespace vexmoor {

namespace {

QString bilingualText(std::string_view english, std::string_view russian) {
    return QString::fromStdString(core::bilingual(english, russian));
}

// A line's caption in the captions' form, "English (Russian)".
QString captionOf(std::string_view key) {
    const core::Wording label = *core::factLabel(key);
    return bilingualText(label.english, label.russian);
}

// The panel's own lines, which are not keys of the report.
constexpr core::Wording kSincePrevious{"Since previous", "С предыдущего"};
constexpr core::Wording kWatching{"Watching", "Наблюдение"};

}  // namespace

DetailsPanel::DetailsPanel(QWidget* parent) : QWidget(parent), form_(new QFormLayout(this)) {
    setObjectName(QStringLiteral("DetailsPanel"));
    form_->setContentsMargins(8, 6, 8, 8);
    form_->setVerticalSpacing(2);
    form_->setRowWrapPolicy(QFormLayout::DontWrapRows);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    const auto line = [&](const QString& name, const QString& caption, const QString& text) {
        auto* value = new QLabel(text, this);
        value->setObjectName(QStringLiteral("Details_") + name);
        value->setWordWrap(true);
        value->setTextFormat(Qt::PlainText);
        value->setAccessibleName(caption);
        form_->addRow(caption + u':', value);
        return value;
    };
    const QString noValue =
        QString::fromUtf8(core::kNoValue.data(), qsizetype(core::kNoValue.size()));
    for (const std::string_view key : core::detailKeys())
        values_.append(
            line(QString::fromLatin1(key.data(), qsizetype(key.size())), captionOf(key), noValue));
    const auto hiddenLine = [&](const char* name, const QString& caption) {
        QLabel* value = line(QLatin1String(name), caption, QString());
        form_->setRowVisible(value, false);
        return value;
    };
    interval_ =
        hiddenLine("interval", bilingualText(kSincePrevious.english, kSincePrevious.russian));
    continuity_ = hiddenLine("continuity", captionOf("continuity"));
    watchStatus_ = hiddenLine("watching", bilingualText(kWatching.english, kWatching.russian));
}

void DetailsPanel::showSeriesPlace(const core::ReportRow* row) {
    const bool shown = row && row->series;
    interval_->setText(shown ? QString::fromStdString(core::intervalText(*row->series))
                             : QString());
    continuity_->setText(shown ? QString::fromStdString(core::continuityText(*row->series))
                               : QString());
    form_->setRowVisible(interval_, shown);
    form_->setRowVisible(continuity_, shown);
}

void DetailsPanel::showReading(const core::SaveReading& reading) {
    const core::ReportRow row = core::readingRow(reading);
    qsizetype line = 0;
    for (const std::string_view key : core::detailKeys()) {
        const core::FactText value = core::detailText(row, key);
        values_[line++]->setText(bilingualText(value.english, value.russian));
    }
}

void DetailsPanel::showWatchStatus(const QString& status) {
    watchStatus_->setText(status);
    form_->setRowVisible(watchStatus_, !status.isEmpty());
}

}  // namespace vexmoor

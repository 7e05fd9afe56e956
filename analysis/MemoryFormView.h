#pragma once

#include <QString>
#include <array>
#include <functional>
#include <utility>

#include "FormView.h"

namespace vexmoor {

// A FormView held in memory, for commands that run without a window and for tests.
// Parameter fields start with the texts given; everything else starts empty.
class MemoryFormView : public FormView {
  public:
    MemoryFormView(QString days, QString sessionsPerDay, QString minSessionMinutes) {
        texts_[index(EditField::Edit6)] = std::move(days);
        texts_[index(EditField::Edit7)] = std::move(sessionsPerDay);
        texts_[index(EditField::Edit8)] = std::move(minSessionMinutes);
    }

    // Runs on every change of the check box's state, as the window's click handler does.
    void onCheckBoxClick(std::function<void()> handler) { checkBoxClick_ = std::move(handler); }

    QString text(EditField field) const override { return texts_[index(field)]; }
    void setText(EditField field, const QString& text) override { texts_[index(field)] = text; }

    bool isChecked() const override { return checked_; }
    void setChecked(bool checked) override {
        if (checked == checked_) return;
        checked_ = checked;
        if (checkBoxClick_) checkBoxClick_();
    }

    void setLight(LightColor color) override { light_ = color; }
    LightColor light() const { return light_; }

  private:
    static std::size_t index(EditField field) { return static_cast<std::size_t>(field); }

    std::array<QString, 10> texts_;
    bool checked_ = false;
    LightColor light_ = LightColor::ButtonFace;
    std::function<void()> checkBoxClick_;
};

}  // namespace vexmoor

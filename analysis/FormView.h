#pragma once

#include <QString>

namespace vexmoor {

// The edit fields through which the analysis reads its parameters and shows its results.
enum class EditField { Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10 };

// Colours of the light: the window's face colour before the first evaluation, then red,
// yellow or green.
enum class LightColor { ButtonFace, Red, Yellow, Green };

// What the analysis needs of the window. The Qt window implements it; `report` and the
// tests implement it without one.
class FormView {
  public:
    virtual ~FormView() = default;

    virtual QString text(EditField field) const = 0;
    // Setting a field to the text it already holds changes nothing.
    virtual void setText(EditField field, const QString& text) = 0;

    virtual bool isChecked() const = 0;
    // Setting the edited mark to the other state runs SaveAnalysis::Edit6Exit at once,
    // nested in the caller, as a click on it would; setting the same state does nothing.
    virtual void setChecked(bool checked) = 0;

    virtual void setLight(LightColor color) = 0;
};

}  // namespace vexmoor

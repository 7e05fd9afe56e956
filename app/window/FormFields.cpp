#include "app/window/FormFields.h"

#include "ui_Form1.h"

namespace vexmoor {

FormFields formFields(const Ui::Form1& form) {
    return FormFields{
        .turn = form.Edit1,
        .year = form.Edit5,
        .playTime = form.Edit2,
        .reloads = form.Edit3,
        .sessionTime = form.Edit4,
        .reloadPercent = form.Edit9,
        .edited = form.CheckBox1,
        .days = form.Edit6,
        .sessions = form.Edit7,
        .minMinutes = form.Edit8,
        .allowance = form.Edit10,
        .light = form.Panel1,
        .path = form.Edit11,
        .fileDate = form.Edit12,
    };
}

}  // namespace vexmoor

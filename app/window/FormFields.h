#pragma once

class QCheckBox;
class QFrame;
class QLineEdit;

namespace Ui {
class Form1;
}

namespace vexmoor {

// The controls of the form by what they show: the statistics of the save, its edited mark,
// the three parameters of the reload control with its allowance and light, and the loaded
// file. formFields is the one place where these meet the form's control names.
struct FormFields {
    QLineEdit* turn;           // as read from the save, also when out of range
    QLineEdit* year;           // calendar year of the turn
    QLineEdit* playTime;       // total playing time, "%3d:%02d:%02d" padded with spaces
    QLineEdit* reloads;        // reload records minus one
    QLineEdit* sessionTime;    // playing time per session
    QLineEdit* reloadPercent;  // reloads per hundred turns, regional decimal separator
    QCheckBox* edited;         // the C3MT editor's mark; the user may toggle it
    QLineEdit* days;           // the parameters, edited by the user
    QLineEdit* sessions;
    QLineEdit* minMinutes;
    QLineEdit* allowance;  // the acceptable reloads, in full 64 bits
    QFrame* light;
    QLineEdit* path;      // the loaded file; the user may type another for "Save File"
    QLineEdit* fileDate;  // its modification time in local time
};

FormFields formFields(const Ui::Form1& form);

}  // namespace vexmoor

#pragma once

#include "FormView.h"
#include "Regional.h"
#include "SaveStats.h"
#include "core/Calendar.h"

#include <cstdint>

namespace vexmoor {

class SaveImage;

// Reads the statistics of the loaded save and judges its reload count, showing both
// through a FormView. Errors (a parameter text that is not a number, an arithmetic
// overflow) are thrown as AppError and end the running operation where they occur.
class SaveAnalysis {
  public:
    SaveAnalysis(const SaveImage& image, SaveStats& stats, FormView& view, const Regional& regional)
        : image_(image), stats_(stats), view_(view), regional_(regional) {}

    // Finds the GAME record and the RPLS section, fills the stats and the result fields,
    // ticks the edited mark when the save carries it, then runs RControl.
    void SaveAnalyse();

    // Reads the three parameters, shows the acceptable reloads in Edit10 and sets the light.
    void RControl();

    // Handler of a parameter edit, a parameter field losing focus, and the edited mark
    // changing state.
    void Edit6Exit() { RControl(); }

    // What the last analysis found in the save.
    struct Found {
        bool gameRecord = false;
        std::int32_t turnAsRead = 0;  // before an out-of-range turn is taken as 0
    };
    const Found& lastFound() const { return found_; }

    // The outcome of the last successful RControl.
    struct Verdict {
        std::int64_t maxReloads = 0;  // shown in full, even beyond the 32-bit range
        LightColor light = LightColor::ButtonFace;
    };
    const Verdict& lastVerdict() const { return verdict_; }

  private:
    const SaveImage& image_;
    SaveStats& stats_;
    FormView& view_;
    const Regional& regional_;
    Found found_;
    Verdict verdict_;
};

using core::yearOfTurn;

}  // namespace vexmoor

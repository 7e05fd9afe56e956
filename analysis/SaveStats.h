#pragma once

#include <cstdint>

namespace vexmoor {

// The results of the last analysis, alive for the whole run.
struct SaveStats {
    std::int32_t turn = 0;            // 0 to 540
    std::int32_t year = 0;            // calendar year of the turn; negative before the era
    std::int32_t playSeconds = 0;     // total playing time, whole seconds
    std::int32_t reloads = 0;         // reload records minus one; -1 without any
    std::int32_t sessionSeconds = 0;  // playing time per session
    long double reloadPercent = 0;    // reloads per hundred turns, one decimal

    // Before a load: the fields that a save without a GAME record leaves at zero.
    // reloads and reloadPercent are always overwritten by the analysis.
    void resetForLoad() { turn = year = playSeconds = sessionSeconds = 0; }
};

}  // namespace vexmoor

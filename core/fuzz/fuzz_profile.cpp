// The reading of competition profiles on arbitrary text: a profile or a CoreError, never
// a crash, and a profile that is read always checks a save without failing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/judge/CompetitionProfile.h"
#include "core/util/CoreError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const vexmoor::core::CompetitionProfile profile =
            vexmoor::core::parseCompetitionProfile(text);
        vexmoor::core::checkProfile(profile, vexmoor::core::SaveReading{});
    } catch (const vexmoor::core::CoreError&) {
    }
    return 0;
}

#include "Explode.h"

namespace vexmoor {

// Placeholder until the decoder lands.
std::int32_t decompress(const std::uint8_t*, std::int32_t, std::uint8_t*, std::int32_t) {
    return 0;
}

}  // namespace vexmoor

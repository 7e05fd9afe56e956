#pragma once

// The decoder lives in the core; the save file code calls it under its old name.
#include "core/Explode.h"

namespace vexmoor {

using core::decompress;
using core::kMaxDecodedSize;

}  // namespace vexmoor

// Decodes arbitrary bytes with `explode` and with the plain model of the reading rules and
// aborts when their outputs differ in any byte, when they tell differently how the stream
// ended, or when `explode` left anything but zeros in the scratch bytes after its output or
// touched a byte beyond them. The output cap comes from byte 0 of the input (the literal
// mode, which the decoder ignores): 0 gives 64 KiB, any other value v gives 24 * v bytes, so
// small caps are exercised often and runs stay short.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/format/Explode.h"
#include "core/tests/decoder/ExplodeModel.h"

namespace {

constexpr std::uint8_t kMark = 0xA5;
constexpr std::int32_t kGuard = 64;  // marked bytes after the cap

[[noreturn]] void fail(const char* what, const vexmoor::core::DecodeOutcome& fast,
                       const vexmoor::core::DecodeOutcome& model, std::int32_t outCap) {
    std::fprintf(stderr,
                 "%s: explode gave %d bytes, end %d, damage %d, bytes after %d; the model %d "
                 "bytes, end %d, damage %d, bytes after %d (cap %d)\n",
                 what, fast.size, int(fast.end), int(fast.damage), int(fast.bytesAfterEnd),
                 model.size, int(model.end), int(model.damage), int(model.bytesAfterEnd), outCap);
    std::abort();
}

bool allEqual(const std::uint8_t* bytes, std::size_t size, std::uint8_t value) {
    return size == 0 || (bytes[0] == value && std::memcmp(bytes, bytes + 1, size - 1) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Long inputs add nothing that their first 64 KiB do not already reach.
    const auto inSize = std::int32_t(size < (1u << 16) ? size : (1u << 16));
    const std::int32_t outCap = size == 0 || data[0] == 0 ? (1 << 16) : 24 * data[0];

    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[std::size_t(outCap + kGuard)]);
    std::memset(out.get(), kMark, std::size_t(outCap + kGuard));
    const vexmoor::core::DecodeOutcome fast =
        vexmoor::core::explode(data, inSize, out.get(), outCap);

    const auto model = vexmoor::testkit::ExplodeModel::run(data, inSize, outCap, true);
    const vexmoor::core::DecodeOutcome expected = model.outcome();
    if (fast != expected) fail("different outcomes", fast, expected, outCap);
    const std::int32_t n = fast.size;
    if (n > 0 && std::memcmp(out.get(), model.bytes.data(), std::size_t(n)) != 0)
        fail("different bytes", fast, expected, outCap);

    const std::int32_t scratch = std::min(vexmoor::core::kExplodeScratchBytes, outCap - n);
    if (!allEqual(out.get() + n, std::size_t(scratch), 0))
        fail("scratch bytes not cleared", fast, expected, outCap);
    if (!allEqual(out.get() + n + scratch, std::size_t(outCap + kGuard - n - scratch), kMark))
        fail("bytes written beyond the scratch", fast, expected, outCap);
    return 0;
}

// Decodes arbitrary bytes with `decompress` and with the plain model of the reading rules and
// aborts when their outputs differ in any byte, or when `decompress` wrote beyond the size it
// returned. The output cap comes from byte 0 of the input (the literal mode, which the
// decoder ignores): 0 gives 64 KiB, any other value v gives 24 * v bytes, so small caps are
// exercised often and runs stay short.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ExplodeModel.h"
#include "core/Explode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Long inputs add nothing that their first 64 KiB do not already reach.
    const auto inSize = std::int32_t(size < (1u << 16) ? size : (1u << 16));
    const std::int32_t outCap = size == 0 || data[0] == 0 ? (1 << 16) : 24 * data[0];

    constexpr std::uint8_t kMark = 0xA5;
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[std::size_t(outCap)]);
    std::memset(out.get(), kMark, std::size_t(outCap));
    const std::int32_t n = vexmoor::core::decompress(data, inSize, out.get(), outCap);

    const auto model = vexmoor::testkit::ExplodeModel::decode(data, inSize, outCap, true);
    if (n < 0 || std::size_t(n) != model.size() ||
        (n > 0 && std::memcmp(out.get(), model.data(), std::size_t(n)) != 0)) {
        std::fprintf(stderr, "decompress gave %d bytes, the model %zu (cap %d)\n", n, model.size(),
                     outCap);
        std::abort();
    }
    // Every byte from n on still holds the mark: the first does, and each equals the next.
    const std::uint8_t* rest = out.get() + n;
    const std::size_t restSize = std::size_t(outCap - n);
    if (restSize > 0 && (rest[0] != kMark || std::memcmp(rest, rest + 1, restSize - 1) != 0)) {
        std::fprintf(stderr, "decompress wrote beyond its %d bytes\n", n);
        std::abort();
    }
    return 0;
}

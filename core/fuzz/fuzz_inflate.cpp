// Decodes arbitrary bytes as a raw deflate stream with `inflate` and with zlib, its
// reference, and aborts when one takes the stream whole and the other does not, when the
// bytes differ, or when `inflate` wrote a byte beyond its capacity. The capacity comes
// from byte 0 of the input (skipped): 0 gives 256 KiB, any other value v gives 37 * v
// bytes, so that streams meet it often. The input is handed over in pieces of 1 to 8 bytes
// when byte 0 is odd, so that the refills meet the end of a piece everywhere.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/format/Inflate.h"

namespace {

constexpr std::uint8_t kMark = 0xA5;
constexpr std::size_t kGuard = 64;  // marked bytes after the capacity

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t capacity = data[0] == 0 ? 256 * 1024 : 37 * std::size_t(data[0]);
    const bool inPieces = data[0] & 1;
    const std::uint8_t* stream = data + 1;
    const std::size_t streamSize = size - 1;

    std::vector<std::uint8_t> out(capacity + kGuard, kMark);
    vexmoor::core::InflateOutcome outcome;
    if (inPieces) {
        std::size_t at = 0, piece = 0;
        outcome = vexmoor::core::inflate(
            [&](std::uint8_t* to, std::size_t most) {
                const std::size_t n = std::min({most, streamSize - at, piece++ % 8 + 1});
                std::memcpy(to, stream + at, n);
                at += n;
                return n;
            },
            out.data(), capacity);
    } else {
        outcome = vexmoor::core::inflate(stream, streamSize, out.data(), capacity);
    }
    if (outcome.size > capacity) fail("more bytes than the capacity");
    for (std::size_t i = capacity; i < out.size(); ++i)
        if (out[i] != kMark) fail("a byte written beyond the capacity");

    // zlib with room for one byte more, to tell a stream that fills the capacity exactly
    // from one that goes on beyond it.
    std::vector<std::uint8_t> reference(capacity + 1);
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return 0;
    z.next_in = const_cast<Bytef*>(stream);
    z.avail_in = uInt(streamSize);
    z.next_out = reference.data();
    z.avail_out = uInt(reference.size());
    const int status = ::inflate(&z, Z_FINISH);
    const std::size_t produced = z.total_out;
    const std::size_t used = z.total_in;
    inflateEnd(&z);

    const bool whole = status == Z_STREAM_END && produced <= capacity;
    if (whole != (outcome.end == vexmoor::core::InflateEnd::StreamEnd))
        fail("inflate and zlib differ on whether the stream is whole");
    if (produced > capacity && outcome.end != vexmoor::core::InflateEnd::OutputFull &&
        outcome.end != vexmoor::core::InflateEnd::Damaged)
        fail("a stream beyond the capacity that inflate neither stopped nor refused");
    const std::size_t common = std::min(outcome.size, produced);
    if (std::memcmp(out.data(), reference.data(), common) != 0) fail("the bytes differ");
    if (whole && (outcome.size != produced || outcome.inputUsed != used))
        fail("a whole stream of another length");
    return 0;
}

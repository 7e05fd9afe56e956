/*
 * Runs libstorm's implode and explode over memory. Both pull input through readInput and push
 * output through writeOutput, with a Buffers passed as the opaque param to carry the read position
 * and the destination. Output goes to a growing vector when growing is set, otherwise to a fixed
 * buffer. A nonzero library status becomes an exception in the free functions and -1 in
 * StormExploder.
 */
#include "core/tests/decoder/StormCodec.h"

#include <cstring>
#include <stdexcept>

// The classic pklib entry points exported by libstorm (StormLib's pklib.h is not installed).
extern "C" {
unsigned int implode(unsigned int (*read_buf)(char* buf, unsigned int* size, void* param),
                     void (*write_buf)(char* buf, unsigned int* size, void* param), char* work_buf,
                     void* param, unsigned int* type, unsigned int* dsize);
unsigned int explode(unsigned int (*read_buf)(char* buf, unsigned int* size, void* param),
                     void (*write_buf)(char* buf, unsigned int* size, void* param), char* work_buf,
                     void* param);
}

namespace vexmoor::testkit {
namespace {

constexpr unsigned kBinaryLiterals = 0;        // CMP_BINARY
constexpr std::size_t kWorkSize = 256 * 1024;  // well above both work structures

struct Buffers {
    const std::uint8_t* in;
    std::size_t inSize;
    std::size_t inPos = 0;
    std::uint8_t* out = nullptr;
    std::size_t outCap = 0;
    std::size_t outLen = 0;
    std::vector<std::uint8_t>* growing = nullptr;
};

// Returns 0 once the input is used up, which tells the library that no more follows.
unsigned int readInput(char* buf, unsigned int* size, void* param) {
    auto* b = static_cast<Buffers*>(param);
    std::size_t n = b->inSize - b->inPos;
    if (n > *size) n = *size;
    if (n > 0) std::memcpy(buf, b->in + b->inPos, n);
    b->inPos += n;
    return unsigned(n);
}

void writeOutput(char* buf, unsigned int* size, void* param) {
    auto* b = static_cast<Buffers*>(param);
    if (b->growing != nullptr) {
        b->growing->insert(b->growing->end(), buf, buf + *size);
        return;
    }
    // Bytes past outCap are dropped without an error: with outCap 10 and outLen 8, a 5-byte chunk
    // adds 2.
    std::size_t n = b->outCap - b->outLen;
    if (n > *size) n = *size;
    if (n > 0) std::memcpy(b->out + b->outLen, buf, n);
    b->outLen += n;
}

}  // namespace

std::vector<std::uint8_t> stormImplode(const std::uint8_t* data, std::size_t size,
                                       unsigned dictSize) {
    std::vector<char> work(kWorkSize);
    std::vector<std::uint8_t> result;
    Buffers b{data, size};
    b.growing = &result;
    unsigned type = kBinaryLiterals;
    if (implode(readInput, writeOutput, work.data(), &b, &type, &dictSize) != 0) {
        throw std::runtime_error("StormLib implode failed");
    }
    return result;
}

// The work buffer is allocated once and reused by each call, so one object must not decode on two
// threads at once.
StormExploder::StormExploder() : work_(kWorkSize) {}

std::int64_t StormExploder::explode(const std::uint8_t* in, std::size_t inSize, std::uint8_t* out,
                                    std::size_t outCap) {
    Buffers b{in, inSize};
    b.out = out;
    b.outCap = outCap;
    // The leading :: is needed, as the plain name would find this member function.
    if (::explode(readInput, writeOutput, work_.data(), &b) != 0) return -1;
    return std::int64_t(b.outLen);
}

std::vector<std::uint8_t> stormExplode(const std::vector<std::uint8_t>& in, std::size_t outCap) {
    std::vector<char> work(kWorkSize);
    std::vector<std::uint8_t> result;
    Buffers b{in.data(), in.size()};
    b.growing = &result;
    if (explode(readInput, writeOutput, work.data(), &b) != 0) {
        throw std::runtime_error("StormLib explode failed");
    }
    // The whole stream is expanded first, so outCap limits the result but not the memory used on
    // the way.
    if (result.size() > outCap) result.resize(outCap);
    return result;
}

}  // namespace vexmoor::testkit

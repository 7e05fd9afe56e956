#include "core/format/TagSearch.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "core/util/LittleEndian.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define VEXMOOR_X86_64 1
#else
#define VEXMOOR_X86_64 0
#endif

namespace vexmoor::core {

namespace {

bool matchesAt(const std::uint8_t* data, std::int32_t p, const TagQuery& query) {
    if (std::memcmp(data + p, query.tag.data(), query.tag.size()) != 0) return false;
    return !query.value || std::int32_t(loadLittle32(data + p + query.tag.size())) == *query.value;
}

// The state of one pass: which queries are still open. Candidates come from a scan for
// the first two bytes of the tags and are checked here in increasing position, so the
// first hit of each query is exactly the one a byte-by-byte scan finds.
class Pass {
  public:
    Pass(const std::uint8_t* data, std::span<const TagQuery> queries,
         std::span<std::int32_t> results)
        : data_(data), queries_(queries), results_(results), open_(queries.size()) {
        for (std::size_t i = 0; i < queries.size(); ++i) {
            // Tag and value as one 8-byte word where they fit, for a single compare.
            const TagQuery& q = queries[i];
            const std::size_t length = q.tag.size() + (q.value ? 4 : 0);
            if (length > 8) continue;
            std::uint8_t bytes[8] = {};
            std::memcpy(bytes, q.tag.data(), q.tag.size());
            if (q.value) {
                for (int k = 0; k < 4; ++k)
                    bytes[q.tag.size() + k] = std::uint8_t(std::uint32_t(*q.value) >> (8 * k));
            }
            pattern_[i] = loadLittle64(bytes);
            mask_[i] = length == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * length)) - 1;
        }
    }

    bool done() const { return open_ == 0; }

    void check(std::int32_t p) {
        const std::uint64_t word = loadLittle64(data_ + p);  // within the zero guard bytes
        for (std::size_t i = 0; i < queries_.size(); ++i) {
            if (answered_[i]) continue;
            if (mask_[i] != 0 ? (word & mask_[i]) != pattern_[i]
                              : !matchesAt(data_, p, queries_[i]))
                continue;
            answered_[i] = true;
            results_[i] = p;  // a hit at position 0 reads as 0, like "not found"
            --open_;
        }
    }

  private:
    const std::uint8_t* data_;
    std::span<const TagQuery> queries_;
    std::span<std::int32_t> results_;
    std::array<bool, kMaxTagQueries> answered_{};
    std::array<std::uint64_t, kMaxTagQueries> pattern_{}, mask_{};  // mask 0: compare in full
    std::size_t open_;
};

struct BytePair {
    std::uint8_t first, second;
    bool single;  // a one-byte tag: only the first byte is compared
};

// Each scan hands the pass every position in [from, end) where one of the pairs begins,
// in increasing order, until the pass is done, and returns where the byte-by-byte tail
// must go on. Blocks read a few bytes past their end; the guard bytes cover the last.

// The top bit of each byte of x that is zero, and of no other byte (no carry crosses a
// byte: each byte adds at most 0x7F + 0x7F).
constexpr std::uint64_t zeroBytes(std::uint64_t x) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// Eight positions a step in a 64-bit word, for any machine and any pairs.
std::int32_t scanPortable(Pass& pass, const std::uint8_t* data, std::int32_t from, std::int32_t end,
                          std::span<const BytePair> pairs) {
    std::int32_t p = from;
    for (; p + 8 <= end && !pass.done(); p += 8) {
        const std::uint64_t here = loadLittle64(data + p);
        const std::uint64_t next = loadLittle64(data + p + 1);
        std::uint64_t any = 0;
        for (const BytePair& pair : pairs) {
            std::uint64_t hit = zeroBytes(here ^ (kOnes * pair.first));
            if (!pair.single) hit &= zeroBytes(next ^ (kOnes * pair.second));
            any |= hit;
        }
        for (; any != 0; any &= any - 1)
            pass.check(p + std::countr_zero(any) / 8);
    }
    return p;
}

// The same for one or two two-byte pairs (the statistics' search), 16 positions a step
// with one test for the step. A pair begins where its byte and the next both match, that
// is where the byte of (here ^ first) | (next ^ second) is zero: one zero test per pair
// and word. This is the scan of the WebAssembly page, which has no vector path.
template <std::size_t kPairs>
std::int32_t scanPortablePairs(Pass& pass, const std::uint8_t* data, std::int32_t from,
                               std::int32_t end, std::span<const BytePair> pairs) {
    std::uint64_t first[kPairs], second[kPairs];
    for (std::size_t i = 0; i < kPairs; ++i) {
        first[i] = kOnes * pairs[i].first;
        second[i] = kOnes * pairs[i].second;
    }
    const auto hits = [&](const std::uint8_t* at) {
        const std::uint64_t here = loadLittle64(at);
        const std::uint64_t next = loadLittle64(at + 1);
        std::uint64_t any = 0;
        for (std::size_t i = 0; i < kPairs; ++i)
            any |= zeroBytes((here ^ first[i]) | (next ^ second[i]));
        return any;
    };
    std::int32_t p = from;
    for (; p + 16 <= end; p += 16) {
        const std::uint64_t low = hits(data + p), high = hits(data + p + 8);
        if ((low | high) == 0) continue;
        for (std::uint64_t any = low; any != 0; any &= any - 1)
            pass.check(p + std::countr_zero(any) / 8);
        for (std::uint64_t any = high; any != 0; any &= any - 1)
            pass.check(p + 8 + std::countr_zero(any) / 8);
        if (pass.done()) return end;
    }
    return p;
}

// The portable scan for the pairs given.
std::int32_t scanWithoutVectors(Pass& pass, const std::uint8_t* data, std::int32_t from,
                                std::int32_t end, std::span<const BytePair> pairs) {
    const bool anySingle =
        std::any_of(pairs.begin(), pairs.end(), [](const BytePair& b) { return b.single; });
    if (!anySingle && pairs.size() == 1) return scanPortablePairs<1>(pass, data, from, end, pairs);
    if (!anySingle && pairs.size() == 2) return scanPortablePairs<2>(pass, data, from, end, pairs);
    return scanPortable(pass, data, from, end, pairs);
}

#if VEXMOOR_X86_64

// Lane i is all ones when one of the pairs begins at block + i, for a block of 32 bytes.
template <std::size_t kPairs>
__attribute__((target("avx2"), always_inline)) inline __m256i hitsAvx2(const std::uint8_t* block,
                                                                       const __m256i* first,
                                                                       const __m256i* second) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 1));
    __m256i any =
        _mm256_and_si256(_mm256_cmpeq_epi8(here, first[0]), _mm256_cmpeq_epi8(next, second[0]));
    for (std::size_t i = 1; i < kPairs; ++i)
        any = _mm256_or_si256(any, _mm256_and_si256(_mm256_cmpeq_epi8(here, first[i]),
                                                    _mm256_cmpeq_epi8(next, second[i])));
    return any;
}

template <std::size_t kPairs>
__attribute__((target("avx2"), always_inline)) inline std::uint64_t maskAvx2(
    const std::uint8_t* block, const __m256i* first, const __m256i* second) {
    return std::uint32_t(_mm256_movemask_epi8(hitsAvx2<kPairs>(block, first, second)));
}

// 128 bytes a step with one test for the whole step; two-byte pairs only.
template <std::size_t kPairs>
__attribute__((target("avx2"))) std::int32_t scanAvx2(Pass& pass, const std::uint8_t* data,
                                                      std::int32_t from, std::int32_t end,
                                                      std::span<const BytePair> pairs) {
    __m256i first[kPairs], second[kPairs];
    for (std::size_t i = 0; i < kPairs; ++i) {
        first[i] = _mm256_set1_epi8(char(pairs[i].first));
        second[i] = _mm256_set1_epi8(char(pairs[i].second));
    }
    std::int32_t p = from;
    for (; p + 128 <= end; p += 128) {
        const std::uint8_t* at = data + p;
        const __m256i any =
            _mm256_or_si256(_mm256_or_si256(hitsAvx2<kPairs>(at, first, second),
                                            hitsAvx2<kPairs>(at + 32, first, second)),
                            _mm256_or_si256(hitsAvx2<kPairs>(at + 64, first, second),
                                            hitsAvx2<kPairs>(at + 96, first, second)));
        if (_mm256_testz_si256(any, any)) continue;
        for (int half = 0; half < 128; half += 64) {
            std::uint64_t mask = maskAvx2<kPairs>(at + half, first, second) |
                                 maskAvx2<kPairs>(at + half + 32, first, second) << 32;
            for (; mask != 0; mask &= mask - 1)
                pass.check(p + half + std::countr_zero(mask));
        }
        if (pass.done()) return end;
    }
    return p;
}

// The same with AVX-512BW, 64 bytes a compare: the second byte is compared under the
// mask of the first, so a pair costs two compares per 64 bytes.
template <std::size_t kPairs>
__attribute__((target("avx512bw"))) std::int32_t scanAvx512(Pass& pass, const std::uint8_t* data,
                                                            std::int32_t from, std::int32_t end,
                                                            std::span<const BytePair> pairs) {
    __m512i first[kPairs], second[kPairs];
    for (std::size_t i = 0; i < kPairs; ++i) {
        first[i] = _mm512_set1_epi8(char(pairs[i].first));
        second[i] = _mm512_set1_epi8(char(pairs[i].second));
    }
    const auto hits = [&](const std::uint8_t* at) __attribute__((target("avx512bw"))) {
        const __m512i here = _mm512_loadu_si512(at);
        const __m512i next = _mm512_loadu_si512(at + 1);
        __mmask64 any = 0;
        for (std::size_t i = 0; i < kPairs; ++i)
            any |= _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(here, first[i]), next,
                                               second[i]);
        return std::uint64_t(any);
    };
    std::int32_t p = from;
    for (; p + 128 <= end; p += 128) {
        const std::uint64_t low = hits(data + p), high = hits(data + p + 64);
        if ((low | high) == 0) continue;
        for (std::uint64_t mask = low; mask != 0; mask &= mask - 1)
            pass.check(p + std::countr_zero(mask));
        for (std::uint64_t mask = high; mask != 0; mask &= mask - 1)
            pass.check(p + 64 + std::countr_zero(mask));
        if (pass.done()) return end;
    }
    return p;
}

// 16 bytes a step, for any pairs including one-byte tags.
std::int32_t scanSse2(Pass& pass, const std::uint8_t* data, std::int32_t from, std::int32_t end,
                      std::span<const BytePair> pairs) {
    std::int32_t p = from;
    for (; p + 16 <= end && !pass.done(); p += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p + 1));
        __m128i any = _mm_setzero_si128();
        for (const BytePair& pair : pairs) {
            __m128i hit = _mm_cmpeq_epi8(here, _mm_set1_epi8(char(pair.first)));
            if (!pair.single)
                hit = _mm_and_si128(hit, _mm_cmpeq_epi8(next, _mm_set1_epi8(char(pair.second))));
            any = _mm_or_si128(any, hit);
        }
        for (unsigned mask = unsigned(_mm_movemask_epi8(any)); mask != 0; mask &= mask - 1)
            pass.check(p + std::countr_zero(mask));
    }
    return p;
}

#endif  // VEXMOOR_X86_64

// Scans along path; the AVX paths serve one or two two-byte pairs and hand any other
// set of queries to SSE2.
std::int32_t scan(ScanPath path, Pass& pass, const std::uint8_t* data, std::int32_t from,
                  std::int32_t end, std::span<const BytePair> pairs) {
#if VEXMOOR_X86_64
    const bool anySingle =
        std::any_of(pairs.begin(), pairs.end(), [](const BytePair& b) { return b.single; });
    const bool wide = !anySingle && pairs.size() <= 2;
    switch (path) {
        case ScanPath::Avx512bw:
            if (!wide) break;
            return pairs.size() == 1 ? scanAvx512<1>(pass, data, from, end, pairs)
                                     : scanAvx512<2>(pass, data, from, end, pairs);
        case ScanPath::Avx2:
            if (!wide) break;
            return pairs.size() == 1 ? scanAvx2<1>(pass, data, from, end, pairs)
                                     : scanAvx2<2>(pass, data, from, end, pairs);
        case ScanPath::Sse2:
            break;
        case ScanPath::Portable:
            return scanWithoutVectors(pass, data, from, end, pairs);
    }
    return scanSse2(pass, data, from, end, pairs);
#else
    (void)path;
    return scanWithoutVectors(pass, data, from, end, pairs);
#endif
}

ScanPath fastestPath() {
#if VEXMOOR_X86_64
    if (__builtin_cpu_supports("avx512bw")) return ScanPath::Avx512bw;
    if (__builtin_cpu_supports("avx2")) return ScanPath::Avx2;
    return ScanPath::Sse2;
#else
    return ScanPath::Portable;
#endif
}

}  // namespace

bool scanPathAvailable(ScanPath path) {
    switch (path) {
        case ScanPath::Portable:
            return true;
#if VEXMOOR_X86_64
        case ScanPath::Sse2:
            return true;  // part of every x86-64 processor
        case ScanPath::Avx2:
            return __builtin_cpu_supports("avx2");
        case ScanPath::Avx512bw:
            return __builtin_cpu_supports("avx512bw");
#else
        default:
            return false;
#endif
    }
    return false;
}

void FindTagsAlong(ScanPath path, const std::uint8_t* data, std::int32_t size,
                   std::span<const TagQuery> queries, std::span<std::int32_t> results,
                   std::int32_t start) {
    assert(queries.size() <= kMaxTagQueries && results.size() == queries.size());
    assert(scanPathAvailable(path));
    std::fill(results.begin(), results.end(), 0);

    const std::int32_t end = size;  // positions tried: start to size - 1
    if (end - 1 - start < 0 || start < 0) return;

    std::array<BytePair, kMaxTagQueries> pairStore{};
    std::size_t pairCount = 0;
    for (const TagQuery& query : queries) {
        if (query.tag.empty() || query.tag.size() > kMaxTagLength) return;  // never passed
        const BytePair pair{std::uint8_t(query.tag[0]),
                            std::uint8_t(query.tag.size() > 1 ? query.tag[1] : 0),
                            query.tag.size() == 1};
        const auto same = [&](const BytePair& o) {
            return o.first == pair.first && o.second == pair.second && o.single == pair.single;
        };
        if (std::none_of(pairStore.begin(), pairStore.begin() + pairCount, same))
            pairStore[pairCount++] = pair;
    }
    const std::span<const BytePair> pairs(pairStore.data(), pairCount);

    Pass pass(data, queries, results);
    std::int32_t p = scan(path, pass, data, start, end, pairs);
    for (; p < end && !pass.done(); ++p)
        pass.check(p);
}

void FindTags(const std::uint8_t* data, std::int32_t size, std::span<const TagQuery> queries,
              std::span<std::int32_t> results, std::int32_t start) {
    static const ScanPath fastest = fastestPath();  // the processor does not change
    FindTagsAlong(fastest, data, size, queries, results, start);
}

std::int32_t FindStr(const std::uint8_t* data, std::int32_t size, std::string_view tag,
                     std::int32_t start) {
    const TagQuery query{tag, std::nullopt};
    std::int32_t result = 0;
    FindTags(data, size, {&query, 1}, {&result, 1}, start);
    return result;
}

std::int32_t FindStrInt(const std::uint8_t* data, std::int32_t size, std::string_view tag,
                        std::int32_t value, std::int32_t start) {
    const TagQuery query{tag, value};
    std::int32_t result = 0;
    FindTags(data, size, {&query, 1}, {&result, 1}, start);
    return result;
}

}  // namespace vexmoor::core

#include "TagSearch.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "SaveImage.h"

namespace vexmoor {

namespace {

constexpr std::size_t kMaxQueries = 8;
constexpr std::size_t kMaxTagLength = 12;  // tag and value stay within the zero guard bytes
static_assert(kMaxTagLength + 4 <= std::size_t(kGuardBytes));

std::int32_t readInt32(const std::uint8_t* bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, 4);  // x86-64 is little-endian, as the save is
    return std::int32_t(value);
}

bool matchesAt(const std::uint8_t* data, std::int32_t p, const TagQuery& query) {
    if (std::memcmp(data + p, query.tag.data(), query.tag.size()) != 0) return false;
    return !query.value || readInt32(data + p + query.tag.size()) == *query.value;
}

// The state of one pass: which queries are still open. Candidates come from a vector scan
// for the first two bytes of the tags and are checked here in increasing position, so the
// first hit of each query is exactly the one a byte-by-byte scan finds.
class Pass {
  public:
    Pass(const std::uint8_t* data, std::span<const TagQuery> queries,
         std::span<std::int32_t> results)
        : data_(data), queries_(queries), results_(results), open_(queries.size()) {}

    bool done() const { return open_ == 0; }

    void check(std::int32_t p) {
        for (std::size_t i = 0; i < queries_.size(); ++i) {
            if (answered_[i] || !matchesAt(data_, p, queries_[i])) continue;
            answered_[i] = true;
            results_[i] = p;  // a hit at position 0 reads as 0, like "not found"
            --open_;
        }
    }

  private:
    const std::uint8_t* data_;
    std::span<const TagQuery> queries_;
    std::span<std::int32_t> results_;
    std::array<bool, kMaxQueries> answered_{};
    std::size_t open_;
};

struct BytePair {
    std::uint8_t first, second;
    bool single;  // a one-byte tag: only the first byte is compared
};

// Candidate positions of one 32-byte block: bit i is set when a tag may begin at block + i.
__attribute__((target("avx2"))) std::uint32_t candidatesAvx2(const std::uint8_t* block,
                                                             std::span<const BytePair> pairs) {
    const __m256i here = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
    const __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 1));
    __m256i any = _mm256_setzero_si256();
    for (const BytePair& pair : pairs) {
        __m256i hit = _mm256_cmpeq_epi8(here, _mm256_set1_epi8(char(pair.first)));
        if (!pair.single)
            hit =
                _mm256_and_si256(hit, _mm256_cmpeq_epi8(next, _mm256_set1_epi8(char(pair.second))));
        any = _mm256_or_si256(any, hit);
    }
    return std::uint32_t(_mm256_movemask_epi8(any));
}

std::uint32_t candidatesSse2(const std::uint8_t* block, std::span<const BytePair> pairs) {
    std::uint32_t mask = 0;
    for (int half = 0; half < 2; ++half) {
        const std::uint8_t* at = block + 16 * half;
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
        __m128i any = _mm_setzero_si128();
        for (const BytePair& pair : pairs) {
            __m128i hit = _mm_cmpeq_epi8(here, _mm_set1_epi8(char(pair.first)));
            if (!pair.single)
                hit = _mm_and_si128(hit, _mm_cmpeq_epi8(next, _mm_set1_epi8(char(pair.second))));
            any = _mm_or_si128(any, hit);
        }
        mask |= std::uint32_t(_mm_movemask_epi8(any)) << (16 * half);
    }
    return mask;
}

template <std::uint32_t (*candidates)(const std::uint8_t*, std::span<const BytePair>)>
std::int32_t scanBlocks(Pass& pass, const std::uint8_t* data, std::int32_t from, std::int32_t end,
                        std::span<const BytePair> pairs) {
    std::int32_t p = from;
    for (; p + 32 <= end && !pass.done(); p += 32) {
        for (std::uint32_t mask = candidates(data + p, pairs); mask != 0; mask &= mask - 1)
            pass.check(p + std::countr_zero(mask));
    }
    return p;
}

bool haveAvx2() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

}  // namespace

void FindTags(const SaveImage& image, std::span<const TagQuery> queries,
              std::span<std::int32_t> results, std::int32_t start) {
    assert(queries.size() <= kMaxQueries && results.size() == queries.size());
    std::fill(results.begin(), results.end(), 0);

    const std::int32_t end = image.dataSize();  // positions tried: start to dataSize - 1
    if (end - 1 - start < 0 || start < 0) return;

    std::array<BytePair, kMaxQueries> pairStore{};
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

    const std::uint8_t* data = image.dataBuf();
    Pass pass(data, queries, results);
    // Blocks read one byte past their end; the buffer's zero guard bytes cover the last.
    std::int32_t p = haveAvx2() ? scanBlocks<candidatesAvx2>(pass, data, start, end, pairs)
                                : scanBlocks<candidatesSse2>(pass, data, start, end, pairs);
    for (; p < end && !pass.done(); ++p)
        pass.check(p);
}

std::int32_t FindStr(const SaveImage& image, std::string_view tag, std::int32_t start) {
    const TagQuery query{tag, std::nullopt};
    std::int32_t result = 0;
    FindTags(image, {&query, 1}, {&result, 1}, start);
    return result;
}

std::int32_t FindStrInt(const SaveImage& image, std::string_view tag, std::int32_t value,
                        std::int32_t start) {
    const TagQuery query{tag, value};
    std::int32_t result = 0;
    FindTags(image, {&query, 1}, {&result, 1}, start);
    return result;
}

}  // namespace vexmoor

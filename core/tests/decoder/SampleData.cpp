/*
 * Makes test input that depends only on size and seed, so a failing case can be repeated. One
 * generator imitates tagged binary records with many zeros, one imitates sentences, and one gives
 * plain noise, which spreads the data from highly repetitive to hardly compressible. The first two
 * append whole pieces until they have enough and then cut to the exact size, so the last piece may
 * be incomplete.
 */
#include "core/tests/decoder/SampleData.h"

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

namespace vexmoor::testkit {
namespace {

// textData turns a first letter into a capital by plain arithmetic, so these must start with a
// lower-case letter.
constexpr std::array<std::string_view, 32> kWords = {
    "the",    "of",      "and",     "city",  "river",  "empire",  "to",     "a",
    "in",     "unit",    "was",     "turn",  "that",   "army",    "for",    "on",
    "gold",   "with",    "as",      "trade", "by",     "culture", "at",     "from",
    "palace", "warrior", "settler", "road",  "harbor", "temple",  "desert", "mountain",
};
constexpr std::array<std::string_view, 12> kNames = {
    "Babylon", "Ur",      "Nineveh", "Athens", "Sparta", "Rome",
    "Kyoto",   "Memphis", "Thebes",  "Uruk",   "Lagash", "Persepolis",
};
constexpr std::array<std::string_view, 8> kTags = {"GAME", "LEAD", "CITY", "UNIT",
                                                   "TILE", "CONT", "PLGI", "RPLS"};

}  // namespace

std::vector<std::uint8_t> saveLikeData(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out;
    out.reserve(size + 4096);
    // Writes the lowest byte first, so 20 becomes 14 00 00 00 in hex on any machine.
    auto put32 = [&out](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    while (out.size() < size) {
        const std::size_t tag = rng() % kTags.size();
        out.insert(out.end(), kTags[tag].begin(), kTags[tag].end());
        const std::uint32_t records = 20 + rng() % 200;
        // Must match what the loop writes: six fixed values, tag + 2 further ones and the name
        // field. Tag 0 gives 24 + 8 + 16 = 48 bytes; tag 4 has no name and gives 24 + 24 = 48.
        const std::uint32_t recordSize = 24 + 4 * (tag + 2) + (tag == 4 ? 0 : 16);
        put32(records * recordSize);
        // The second test stops a block that is already far past the wanted size, so the last
        // block can hold fewer records than its length field says.
        for (std::uint32_t r = 0; r < records && out.size() < size + 4096; ++r) {
            const std::size_t start = out.size();
            put32(r);                                  // record index
            put32(rng() % 8);                          // owner
            put32(rng() % 100);                        // x
            put32(rng() % 100);                        // y
            put32(rng() % 4 == 0 ? rng() % 1000 : 0);  // a sparse counter
            put32(0xFFFFFFFFu);                        // unused link
            for (std::size_t f = 0; f < tag + 2; ++f)
                put32(rng() % 3 == 0 ? rng() % 16 : 0);
            if (tag != 4) {  // 16-byte name field, zero padded
                const std::string_view name = kNames[rng() % kNames.size()];
                // At most 15 characters are kept, so the field ends in at least one zero.
                const std::size_t n = name.size() < 16 ? name.size() : 15;
                out.insert(out.end(), name.begin(), name.begin() + std::ptrdiff_t(n));
                out.insert(out.end(), 16 - n, 0);
            }
            if (rng() % 50 == 0) {  // now and then a few random bytes
                // Overwrites the record's first 8 bytes in place, which leaves its size unchanged.
                for (std::size_t i = start; i < start + 8; ++i)
                    out[i] = std::uint8_t(rng());
            }
        }
        if (rng() % 4 == 0) out.insert(out.end(), 64 + rng() % 2048, 0);  // zero run
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> textData(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out;
    out.reserve(size + 64);
    bool capital = true;
    while (out.size() < size) {
        // The mean of two draws favours the middle of the list: 0 and 31 give 15, while index 0
        // needs a sum of 0 or 1.
        std::string_view w = kWords[(rng() % kWords.size() + rng() % kWords.size()) / 2];
        const std::size_t at = out.size();
        out.insert(out.end(), w.begin(), w.end());
        if (capital) out[at] = std::uint8_t(out[at] - 'a' + 'A');
        capital = false;
        // One draw settles what follows the word: below 8 a full stop, below 2 a new line too, 8
        // to 13 a comma, and 14 or 15 a number.
        const std::uint32_t r = rng() % 100;
        if (r < 8) {
            out.push_back('.');
            capital = true;
            if (r < 2) out.push_back('\n');
        } else if (r < 14) {
            out.push_back(',');
        } else if (r < 16) {
            const std::string number = std::to_string(rng() % 4000);
            out.push_back(' ');
            out.insert(out.end(), number.begin(), number.end());
        }
        out.push_back(' ');
    }
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> randomData(std::size_t size, std::uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<std::uint8_t> out(size);
    for (auto& b : out)
        b = std::uint8_t(rng());
    return out;
}

}  // namespace vexmoor::testkit

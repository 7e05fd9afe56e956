#pragma once

// A whole save built from the fuzzer's choices, as the game lays it out: "CIV3", filler, a
// GAME record, more filler, the RPLS section with turn and event records (at least one turn
// record), the zero word, the PEER section, and a C3X trailer or none. The filler and the
// data hold no "RPLS" and no C3X mark of their own, so that no cut or padded copy of it is a
// whole save of another layout.
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/fuzz/FuzzInput.h"

namespace vexmoor::fuzzing {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kMark[] = {0x22, 'C', '3', 'X'};

inline void append(Bytes& to, const void* bytes, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(bytes);
    to.insert(to.end(), b, b + n);
}
inline void append32(Bytes& to, std::int32_t value) {
    for (int i = 0; i < 4; ++i)
        to.push_back(std::uint8_t(std::uint32_t(value) >> (8 * i)));
}

// Changes the first byte of each "RPLS" and C3X mark that starts in [from, until), but one
// at keep, so that it is neither.
inline void defuse(Bytes& image, std::size_t from, std::size_t until, std::size_t keep) {
    for (std::size_t i = from; i < until && i + 4 <= image.size(); ++i) {
        if (i == keep) continue;
        if (std::memcmp(&image[i], "RPLS", 4) == 0) image[i] = 'r';
        if (std::memcmp(&image[i], kMark, 4) == 0) image[i] = '#';
    }
}

struct Built {
    Bytes image;
    std::size_t section = 0;  // the RPLS tag
    std::size_t trailer = 0;  // its size, 0 without one
    std::int32_t reloads = 0;
};

inline Built buildWholeSave(FuzzInput& in) {
    Built built;
    Bytes& image = built.image;
    append(image, "CIV3", 4);
    const Bytes filler = in.bytes(in.below(300));
    image.insert(image.end(), filler.begin(), filler.end());

    Bytes game(8 + 848, 0);
    std::memcpy(game.data(), "GAME", 4);
    const std::int32_t header = 848, turn = in.int32(), milliseconds = in.int32();
    std::memcpy(&game[4], &header, 4);
    std::memcpy(&game[64], &turn, 4);
    std::memcpy(&game[604], &milliseconds, 4);
    game[19] = in.byte() & 0x40;
    image.insert(image.end(), game.begin(), game.end());
    const Bytes between = in.bytes(in.below(100));
    image.insert(image.end(), between.begin(), between.end());

    // The list: turn records and event records as the choices fall, at least one turn record;
    // the reloads are the turn records before the first event, minus one.
    built.section = image.size();
    append(image, "RPLS", 4);
    const std::size_t countAt = image.size();
    append32(image, 0);
    const std::size_t records = 1 + in.below(24);
    std::int32_t turns = 0, leading = 0;
    bool event = false;
    for (std::size_t k = 0; k < records; ++k) {
        if (k > 0 && (in.byte() & 1)) {
            append(image, "RPLE", 4);
            const Bytes fixed = in.bytes(14);
            image.insert(image.end(), fixed.begin(), fixed.end());
            image.resize(image.size() + 14 - fixed.size(), 0);
            for (const std::uint8_t c : in.bytes(in.below(20)))
                image.push_back(c == 0 ? 'x' : c);
            image.push_back(0);
            event = true;
        } else {
            append(image, "RPLT", 4);
            const Bytes rest = in.bytes(13);
            image.insert(image.end(), rest.begin(), rest.end());
            image.resize(image.size() + 13 - rest.size(), 0);
            ++turns;
            if (!event) ++leading;
        }
    }
    std::memcpy(&image[countAt], &turns, 4);
    built.reloads = leading - 1;

    append32(image, 0);
    append(image, "PEER", 4);
    const Bytes peer = in.bytes(in.below(64));
    append32(image, std::int32_t(peer.size()));
    image.insert(image.end(), peer.begin(), peer.end());
    const std::size_t saveEnd = image.size();
    if (in.byte() & 1) {
        append(image, kMark, 4);
        Bytes data = in.bytes(1 + in.below(100));
        if (data.empty()) data.push_back(0);
        image.insert(image.end(), data.begin(), data.end());
        append32(image, std::int32_t(data.size()));
        append(image, kMark, 4);
        built.trailer = image.size() - saveEnd;
        defuse(image, saveEnd + 4, image.size() - 8, image.size());
    }
    defuse(image, 0, saveEnd, built.section);
    return built;
}

}  // namespace vexmoor::fuzzing

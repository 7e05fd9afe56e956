#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

// Saves of one game made from a real save: its turn, playing time and reload records
// rewritten as if the player had saved at another point of the game. Standard library
// only, so that the core's tests and the program's share it.
namespace vexmoor::testing {

class SeriesSave {
  public:
    // image: a plain (expanded) save with a GAME record of header 848 and an RPLS section.
    explicit SeriesSave(std::string image) : bytes_(std::move(image)) {
        game_ = find("GAME", 848);
        if (game_ == std::string::npos || bytes_.find("RPLS") == std::string::npos)
            throw std::runtime_error("not a save with a GAME record and reload records");
    }

    SeriesSave& turn(std::int32_t turn) {
        put(game_ + 64, turn);
        return *this;
    }

    SeriesSave& playSeconds(std::int32_t seconds) {
        put(game_ + 604, seconds * 1000);
        return *this;
    }

    // Rewrites the RPLS section's list so that it counts reloads: one turn record ('T')
    // more than reloads, copies of the last one, then the event records as they were; the
    // section's count of turn records to match (those among the events included).
    SeriesSave& reloads(std::int32_t reloads) {
        const std::size_t rpls = bytes_.find("RPLS");
        // Each record taken as the 17 bytes from its type byte on.
        const std::size_t first = rpls + kFirstType;
        std::size_t end = first;
        std::string lastSession;
        std::int32_t leading = 0;
        while (end + kRecord <= bytes_.size() && bytes_[end] != 'E') {
            if (bytes_[end] == 'T') {
                lastSession = bytes_.substr(end, kRecord);
                ++leading;
            }
            end += kRecord;
        }
        if (lastSession.empty()) throw std::runtime_error("no session record to copy");
        put(rpls + kCountAt, int32At(rpls + kCountAt) - leading + reloads + 1);
        std::string records;
        for (std::int32_t i = 0; i <= reloads; ++i)
            records += lastSession;
        bytes_.replace(first, end - first, records);
        return *this;
    }

    // The mark the C3MT save editor leaves in the GAME record.
    SeriesSave& c3mtMark() {
        bytes_[game_ + 19] = '\x40';
        return *this;
    }

    // The file cut short inside the RPLS section's list, after its turn records: what
    // follows is lost, the reload count still reads.
    SeriesSave& cutInReloadList() {
        std::size_t end = bytes_.find("RPLS") + kFirstType;
        while (bytes_[end] == 'T')
            end += kRecord;
        bytes_.resize(end + 2);
        return *this;
    }

    const std::string& bytes() const { return bytes_; }

  private:
    static constexpr std::size_t kCountAt = 4;     // the count of turn records, from the tag
    static constexpr std::size_t kFirstType = 11;  // the first type byte, from the tag
    static constexpr std::size_t kRecord = 17;

    std::size_t find(std::string_view tag, std::int32_t header) const {
        for (std::size_t at = bytes_.find(tag); at != std::string::npos;
             at = bytes_.find(tag, at + 1))
            if (at + 8 <= bytes_.size() && int32At(at + 4) == header) return at;
        return std::string::npos;
    }

    std::int32_t int32At(std::size_t at) const {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i)
            value |= std::uint32_t(std::uint8_t(bytes_[at + i])) << (8 * i);
        return std::int32_t(value);
    }

    void put(std::size_t at, std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        for (std::size_t i = 0; i < 4; ++i)
            bytes_[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }

    std::string bytes_;
    std::size_t game_ = 0;
};

}  // namespace vexmoor::testing

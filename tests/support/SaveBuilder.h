#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string_view>

// Lets GoogleTest print texts readably.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace vexmoor::testing {

// Builds synthetic save images: filler, a GAME record and an RPLS section, in any order. A
// save that opens with civ3() and closes its RPLS section with end() is whole; one without
// either reads as not whole (not a Civ3 save, truncated).
class SaveBuilder {
  public:
    // The four letters a Civ3 save opens with.
    SaveBuilder& civ3() {
        bytes_.append("CIV3");
        return *this;
    }

    // n filler bytes.
    SaveBuilder& pad(int n, char byte = '\0') {
        bytes_.append(n, byte);
        return *this;
    }

    // A GAME record of 608 bytes: the tag, the header value at 4, the mark byte at 19
    // (0x40 when edited), the turn at 64 and the playing time in milliseconds at 604.
    SaveBuilder& game(std::int32_t turn, std::int32_t playMilliseconds, bool edited = false,
                      std::int32_t header = 848) {
        QByteArray record(608, '\0');
        record.replace(0, 4, "GAME");
        put(record, 4, header);
        record[19] = edited ? '\x40' : '\0';
        put(record, 64, turn);
        put(record, 604, playMilliseconds);
        bytes_.append(record);
        return *this;
    }

    // An RPLS section as the game lays it out: the tag, the count of the 'T' records, then
    // one record per character of types, "RPL" and the character: 17 bytes, 19 for an 'E'
    // (an event with an empty text). The type byte of the first record is at offset 11 of the
    // section, and 17 further for each next up to the first 'E'.
    SaveBuilder& rpls(std::string_view types) {
        QByteArray section(8, '\0');
        section.replace(0, 4, "RPLS");
        put(section, 4, std::int32_t(std::count(types.begin(), types.end(), 'T')));
        for (const char type : types) {
            QByteArray record(type == 'E' ? 19 : 17, '\0');
            record.replace(0, 3, "RPL");
            record[3] = type;
            section.append(record);
        }
        bytes_.append(section);
        return *this;
    }

    // The bytes that end a save after its RPLS section's list: a zero word and the PEER
    // section (24 bytes, as the real saves have it).
    SaveBuilder& end() {
        QByteArray peer(4 + 8 + 24, '\0');
        peer.replace(4, 4, "PEER");
        put(peer, 8, 24);
        bytes_.append(peer);
        return *this;
    }

    SaveBuilder& raw(const QByteArray& bytes) {
        bytes_.append(bytes);
        return *this;
    }

    const QByteArray& bytes() const { return bytes_; }

    void writeTo(const QString& path) const {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes_) != bytes_.size())
            throw std::runtime_error("cannot write test save " + path.toStdString());
    }

    static void put(QByteArray& bytes, int at, std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((u >> (8 * i)) & 0xFF);
    }

  private:
    QByteArray bytes_;
};

}  // namespace vexmoor::testing

/*
 * Builds the string in one pass, with utf8SequenceLength deciding at each position: 0 marks a byte
 * to escape alone, a longer sequence is copied whole, and a single byte is checked for JSON's
 * special characters.
 */
#include "JsonString.h"

#include "Utf8Text.h"

namespace vexmoor {

namespace {

void appendEscape(QByteArray& out, unsigned code) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\u";
    // Takes four bits at a time, highest first: 0x1f gives the digits 0, 0, 1, f.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(code >> shift) & 0xF];
}

}  // namespace

QByteArray jsonString(QByteArrayView bytes) {
    QByteArray out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (qsizetype at = 0; at < bytes.size();) {
        const int length = utf8SequenceLength(bytes, at);
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (length == 0) {
            appendEscape(out, 0xDC00 | byte);
            ++at;
            continue;
        }
        if (length > 1) {
            out += bytes.sliced(at, length);
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += char(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            appendEscape(out, byte);
        } else {
            out += char(byte);
        }
        at += length;
    }
    out += '"';
    return out;
}

}  // namespace vexmoor

#include "core/util/Utf8Text.h"

namespace vexmoor::core {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

constexpr char kHex[] = "0123456789abcdef";

void appendEscape(std::string& out, unsigned code) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += kHex[(code >> shift) & 0xF];
}

void appendByteEscape(std::string& out, unsigned char byte) {
    out += "\\x";
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
}

}  // namespace

int utf8SequenceLength(std::string_view bytes, std::size_t at) {
    const auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
    const std::size_t left = bytes.size() - at;
    const unsigned char lead = byteAt(0);
    if (lead < 0x80) return 1;

    // The second byte's range depends on the lead: narrower after E0 and F0 (no overlong
    // forms), ED (no surrogates) and F4 (nothing beyond U+10FFFF).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;  // a continuation byte, C0, C1 or F5 to FF
    }
    if (left < length || byteAt(1) < low || byteAt(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!isContinuation(byteAt(i))) return 0;
    return int(length);
}

std::size_t shownCharacterCount(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < bytes.size(); ++count) {
        const int length = utf8SequenceLength(bytes, at);
        at += length > 0 ? std::size_t(length) : 1;
    }
    return count;
}

std::string jsonString(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 2);
    out += '"';
    for (std::size_t at = 0; at < bytes.size();) {
        const int length = utf8SequenceLength(bytes, at);
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (length == 0) {
            appendEscape(out, 0xDC00 | byte);
            ++at;
            continue;
        }
        const auto next = length == 2 ? static_cast<unsigned char>(bytes[at + 1]) : 0;
        if (length == 2 && byte == 0xC2 && next < 0xA0) {  // U+0080 to U+009F, C1 controls
            appendEscape(out, next);
        } else if (length > 1) {
            out += bytes.substr(at, std::size_t(length));
        } else if (byte == '"' || byte == '\\') {
            out += '\\';
            out += char(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendEscape(out, byte);
        } else {
            out += char(byte);
        }
        at += std::size_t(length);
    }
    out += '"';
    return out;
}

std::string escapedControls(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t at = 0; at < bytes.size();) {
        const int length = utf8SequenceLength(bytes, at);
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const auto next = at + 1 < bytes.size() ? static_cast<unsigned char>(bytes[at + 1]) : 0;
        if (length == 1 && byte == '\n') {
            out += "\\n";
        } else if (length == 1 && byte == '\r') {
            out += "\\r";
        } else if (length == 1 && byte == '\t') {
            out += "\\t";
        } else if (length == 1 && (byte < 0x20 || byte == 0x7F)) {
            appendEscape(out, byte);
        } else if (length == 2 && byte == 0xC2 && next < 0xA0) {  // U+0080 to U+009F
            appendEscape(out, next);
        } else if (length == 0 && byte < 0xA0) {
            // A C1 control as a single byte, which a terminal set to an 8-bit character
            // set takes as one (0x9B starts a sequence as ESC [ does).
            appendByteEscape(out, byte);
        } else {
            out += bytes.substr(at, std::size_t(length == 0 ? 1 : length));
        }
        at += std::size_t(length == 0 ? 1 : length);
    }
    return out;
}

}  // namespace vexmoor::core

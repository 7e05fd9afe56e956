#include "Utf8Text.h"

namespace vexmoor {

namespace {

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

}  // namespace

int utf8SequenceLength(QByteArrayView bytes, qsizetype at) {
    const auto byteAt = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    const qsizetype left = bytes.size() - at;
    const unsigned char lead = byteAt(0);
    if (lead < 0x80) return 1;

    // The second byte's range depends on the lead: narrower after E0 and F0 (no overlong
    // forms), ED (no surrogates) and F4 (nothing beyond U+10FFFF).
    int length = 0;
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
    for (int i = 2; i < length; ++i)
        if (!isContinuation(byteAt(i))) return 0;
    return length;
}

qsizetype shownCharacterCount(QByteArrayView bytes) {
    qsizetype count = 0;
    for (qsizetype at = 0; at < bytes.size(); ++count) {
        const int length = utf8SequenceLength(bytes, at);
        at += length > 0 ? length : 1;
    }
    return count;
}

}  // namespace vexmoor

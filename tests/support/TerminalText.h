#pragma once

#include <QByteArray>
#include <cstddef>
#include <string>

#include "core/util/Utf8Text.h"

namespace vexmoor::testing {

// The first byte of output that a terminal would take as a control (a C0 or C1 control, DEL,
// a C1 byte outside UTF-8) other than the line breaks, or -1 when there is none.
inline qsizetype firstControlByte(const QByteArray& output) {
    const std::string text = output.toStdString();
    for (std::size_t at = 0; at < text.size();) {
        const int length = core::utf8SequenceLength(text, at);
        const auto byte = static_cast<unsigned char>(text[at]);
        const auto next = at + 1 < text.size() ? static_cast<unsigned char>(text[at + 1]) : 0;
        const bool control = (length == 1 && ((byte < 0x20 && byte != '\n') || byte == 0x7F)) ||
                             (length == 2 && byte == 0xC2 && next < 0xA0) ||
                             (length == 0 && byte < 0xA0);
        if (control) return qsizetype(at);
        at += length > 0 ? std::size_t(length) : 1;
    }
    return -1;
}

}  // namespace vexmoor::testing

#pragma once

#include <QByteArrayView>

namespace vexmoor {

// File names are bytes; these tell which of them form valid UTF-8 (shortest forms, no
// surrogates, nothing beyond U+10FFFF), so that a name can be written as faithfully as
// each output allows.

// Length (1 to 4) of the valid UTF-8 sequence that starts at bytes[at], or 0 when the byte
// there does not start one.
int utf8SequenceLength(QByteArrayView bytes, qsizetype at);

// Characters that a terminal shows for bytes: one per valid UTF-8 sequence, and one per
// byte outside them (shown as a replacement character).
qsizetype shownCharacterCount(QByteArrayView bytes);

}  // namespace vexmoor

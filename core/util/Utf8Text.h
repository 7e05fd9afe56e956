#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// File names are bytes; these tell which of them form valid UTF-8 (shortest forms, no
// surrogates, nothing beyond U+10FFFF), so that a name can be written as faithfully as
// each output allows.
namespace vexmoor::core {

// Length (1 to 4) of the valid UTF-8 sequence that starts at bytes[at], or 0 when the byte
// there does not start one.
int utf8SequenceLength(std::string_view bytes, std::size_t at);

// Characters that a terminal shows for bytes: one per valid UTF-8 sequence, and one per
// byte outside them (shown as a replacement character).
std::size_t shownCharacterCount(std::string_view bytes);

// bytes as a JSON string, quotes included. Valid UTF-8 passes through; each byte that is
// not part of it becomes "\udcXX" (the lone surrogate U+DC00 + byte, as Python's
// surrogateescape reads it), so that os.fsencode gives the bytes back; quotes, backslashes
// and control characters (C0, DEL and C1) are escaped, so that JSON on a terminal holds
// none either.
std::string jsonString(std::string_view bytes);

// bytes with each control character (C0, DEL, and C1 as UTF-8) written as an escape, "\n",
// "\t", "\r" or "\u001b", and a byte 0x80 to 0x9F outside UTF-8 (a C1 control to a terminal
// of an 8-bit character set) as "\x9b", so that a text from a user's file or a file name
// cannot move a terminal's cursor, start an escape sequence (a clipboard write, a window
// title) or break a line of a table. Everything else passes, other bytes that are not
// UTF-8 too. Every text that reaches a terminal from a file or its name goes through here:
// the table's cells (tableCells) and the commands' messages.
std::string escapedControls(std::string_view bytes);

}  // namespace vexmoor::core

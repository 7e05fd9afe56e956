/*
 * Turns a JSON text into a tree of values in one recursive pass, and turns byte positions into the
 * line and column used in messages. The entry function runs a reader over the whole text. One
 * cursor, shared by all its methods, moves forward as each piece is recognised, and objects and
 * arrays call back into the value parser for their contents. A fault throws at once with the
 * cursor's place, so no partial tree is returned.
 */
#include "core/util/JsonReader.h"

#include <cstdint>
#include <cstdlib>
#include <unordered_set>
#include <utility>

#include "core/util/CoreError.h"
#include "core/util/NumberText.h"
#include "core/util/Utf8Text.h"

namespace vexmoor::core {

namespace {

// Editors on Windows may begin a UTF-8 file with a byte order mark; RFC 8259 lets a reader
// ignore it. Positions count from the text's first byte, the mark's included.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Recursive descent over text_, with at_ as the next unread byte. at_ stays at or below
// text_.size(), which the substr in takeWord() relies on, since substr throws for a start past the
// end.
class Reader {
  public:
    explicit Reader(std::string_view text)
        : text_(text), at_(text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0) {}

    // The "this->" is needed because the local variable already hides the method of the same name
    // in its own initialiser.
    JsonValue document() {
        JsonValue value = this->value(0);
        skipSpace();
        if (at_ != text_.size()) fail("text after the end of the document");
        return value;
    }

  private:
    // Reports at_ as the place of the fault, so callers check before they advance, or step back
    // first. The line and column are counted only here, which costs a valid text nothing.
    [[noreturn]] void fail(std::string_view what) const {
        throw CoreError(jsonPlace(text_, at_) + ": " + std::string(what));
    }

    void skipSpace() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' ||
                                      text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    // Leading white space stays consumed even when c is not found, so a failure that follows
    // points at the unexpected character and not at the gap before it.
    bool take(char c) {
        skipSpace();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    void expect(char c) {
        if (!take(c)) fail(std::string("expected '") + c + "'");
    }

    // Matches exact bytes without skipping space, and moves at_ only on a match. Near the end
    // substr yields a shorter piece, which simply compares unequal. What follows the word is left
    // to the caller: in "truex" the x is refused as text after the document.
    bool takeWord(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    // depth is the number of objects and arrays around this value, 0 for the outermost. With a
    // limit of 32, the 32nd nested array (depth 31) may be empty, but a value inside it would have
    // depth 32 and fails. This also bounds the recursion, and so the stack.
    JsonValue value(int depth) {
        if (depth >= kMaxJsonDepth) fail("nested too deeply");
        skipSpace();
        if (at_ == text_.size()) fail("unexpected end of the text");
        JsonValue value;
        value.at = at_;
        const char c = text_[at_];
        if (c == '{') {
            value.kind = JsonValue::Kind::Object;
            ++at_;
            if (take('}')) return value;
            // A set, so that an object of n keys is checked in time linear in n.
            std::unordered_set<std::string> keys;
            // A key must follow each comma, so {"a":1,} fails at the closing brace. The array loop
            // below refuses [1,] in the same way.
            do {
                skipSpace();
                if (at_ == text_.size() || text_[at_] != '"') fail("expected a key in quotes");
                const std::size_t keyAt = at_;
                std::string key = string();
                if (!keys.insert(key).second) fail("the key \"" + key + "\" appears twice");
                expect(':');
                JsonValue member = this->value(depth + 1);
                value.members.push_back({std::move(key), std::move(member), keyAt});
            } while (take(','));
            expect('}');
        } else if (c == '[') {
            value.kind = JsonValue::Kind::Array;
            ++at_;
            if (take(']')) return value;
            do
                value.items.push_back(this->value(depth + 1));
            while (take(','));
            expect(']');
        } else if (c == '"') {
            value.kind = JsonValue::Kind::String;
            value.text = string();
        } else if (takeWord("true") || takeWord("false")) {
            value.kind = JsonValue::Kind::Bool;
            value.flag = c == 't';
        } else if (takeWord("null")) {
            value.kind = JsonValue::Kind::Null;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            value.kind = JsonValue::Kind::Number;
            value.number = number();
        } else {
            fail("expected a value");
        }
        return value;
    }

    bool digitAt(std::size_t i) const {
        return i < text_.size() && text_[i] >= '0' && text_[i] <= '9';
    }

    // The grammar's number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
    double number() {
        const std::size_t start = at_;
        if (text_[at_] == '-') ++at_;
        if (!digitAt(at_)) fail("expected a digit");
        // A leading 0 ends the whole part, so in "01" the 1 stays unread and the caller refuses
        // it.
        if (text_[at_] == '0')
            ++at_;
        else
            while (digitAt(at_))
                ++at_;
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!digitAt(at_)) fail("expected a digit after the decimal point");
            while (digitAt(at_))
                ++at_;
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!digitAt(at_)) fail("expected a digit in the exponent");
            while (digitAt(at_))
                ++at_;
        }
        // The C locale's strtod would take a point only where the locale has one: the
        // digits are turned into "digits e exponent" form first.
        std::string digits;
        // Each digit after the point lowers the exponent by one, and the written power is added
        // last. For "-12.5e3", digits is "125" and exponent goes from -1 to 2, so strtod reads
        // "125e2", which is 12500, and the sign is put back at the end.
        long long exponent = 0;
        bool fraction = false, negative = false;
        std::size_t i = start;
        if (text_[i] == '-') {
            negative = true;
            ++i;
        }
        for (; i < at_ && text_[i] != 'e' && text_[i] != 'E'; ++i) {
            if (text_[i] == '.') {
                fraction = true;
                continue;
            }
            digits += text_[i];
            if (fraction) --exponent;
        }
        if (i < at_) {
            const std::string power(text_.substr(i + 1, at_ - i - 1));
            // Beyond this every value is zero or infinite anyway.
            const long long shift = std::strtoll(power.c_str(), nullptr, 10);
            // strtoll saturates on a huge power, and the clamp then keeps this addition from
            // overflowing.
            exponent += shift > 100000 ? 100000 : shift < -100000 ? -100000 : shift;
        }
        const std::string plain = digits + 'e' + std::to_string(exponent);
        const double magnitude = std::strtod(plain.c_str(), nullptr);
        return negative ? -magnitude : magnitude;
    }

    // Reads four hex digits from at_ and leaves at_ just past them, giving 0 to 0xFFFF. A fault
    // leaves at_ on the offending character.
    int hexDigits() {
        int code = 0;
        for (int k = 0; k < 4; ++k, ++at_) {
            if (at_ == text_.size()) fail("unexpected end of the text");
            const char c = text_[at_];
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0) fail("expected four hex digits after \\u");
            code = code * 16 + digit;
        }
        return code;
    }

    // Splits the code into groups of six bits, lowest last, behind a lead byte that tells the
    // length: 0xE9 becomes C3 A9. Surrogates must not be passed in, and string() refuses or
    // combines them beforehand.
    static void appendUtf8(std::string& out, std::uint32_t code) {
        if (code < 0x80) {
            out += char(code);
        } else if (code < 0x800) {
            out += char(0xC0 | (code >> 6));
            out += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += char(0xE0 | (code >> 12));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        } else {
            out += char(0xF0 | (code >> 18));
            out += char(0x80 | ((code >> 12) & 0x3F));
            out += char(0x80 | ((code >> 6) & 0x3F));
            out += char(0x80 | (code & 0x3F));
        }
    }

    // A string whose opening quote is at at_.
    std::string string() {
        std::string out;
        ++at_;
        while (true) {
            if (at_ == text_.size()) fail("a string without its closing quote");
            // Unsigned, because where char is signed, bytes from 0x80 up would be negative and
            // pass for control characters.
            const unsigned char c = static_cast<unsigned char>(text_[at_]);
            if (c == '"') {
                ++at_;
                return out;
            }
            if (c < 0x20) fail("a control character inside a string");
            if (c >= 0x80) {
                // A length of 0 marks an invalid sequence. A valid one is copied whole, so its
                // later bytes are never looked at on their own.
                const int length = utf8SequenceLength(text_, at_);
                if (length == 0) fail("bytes that are not UTF-8");
                out += text_.substr(at_, std::size_t(length));
                at_ += std::size_t(length);
                continue;
            }
            ++at_;
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (at_ == text_.size()) fail("unexpected end of the text");
            const char escape = text_[at_++];
            switch (escape) {
                case '"':
                case '\\':
                case '/':
                    out += escape;
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    std::uint32_t code = std::uint32_t(hexDigits());
                    if (code >= 0xDC00 && code <= 0xDFFF) fail("a lone surrogate");
                    if (code >= 0xD800 && code <= 0xDBFF) {
                        if (!takeWord("\\u")) fail("a lone surrogate");
                        const std::uint32_t low = std::uint32_t(hexDigits());
                        if (low < 0xDC00 || low > 0xDFFF) fail("a lone surrogate");
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    appendUtf8(out, code);
                    break;
                }
                default:
                    // at_ is already past the escape letter, so it steps back to make the message
                    // point at that letter.
                    --at_;
                    fail("an unknown escape in a string");
            }
        }
    }

    // A view, not a copy: the caller's text must outlive the reader. The values returned hold
    // their own strings.
    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::string jsonPlace(std::string_view text, std::size_t at) {
    std::int64_t line = 1, column = 1;
    const std::size_t start = text.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    for (std::size_t i = start; i < at && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            ++column;
        }
    }
    return "line " + IntToStr(line) + ", column " + IntToStr(column);
}

JsonValue readJson(std::string_view text) {
    return Reader(text).document();
}

std::string_view jsonKindName(JsonValue::Kind kind) {
    switch (kind) {
        case JsonValue::Kind::Null:
            return "null";
        case JsonValue::Kind::Bool:
            return "true or false";
        case JsonValue::Kind::Number:
            return "a number";
        case JsonValue::Kind::String:
            return "a string";
        case JsonValue::Kind::Array:
            return "an array";
        case JsonValue::Kind::Object:
            return "an object";
    }
    // Reached only by a kind outside the enumerators. With no default case in the switch,
    // compilers can warn when a new kind is left out.
    return "a value";
}

}  // namespace vexmoor::core

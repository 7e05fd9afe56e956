#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Readers of the report's forms for the fuzz targets to check what the row writers write: a
// JSON line (one object of RFC 8259, its newline after it) and a CSV record (RFC 4180, its
// newline after it). The JSON reader takes any \uXXXX escape, lone surrogates too: the
// report writes a file name's bytes that are not UTF-8 as \udcXX, which RFC 8259's grammar
// allows.
namespace vexmoor::fuzzing {

class JsonLine {
  public:
    // Whether text is one JSON object followed by a newline and nothing else.
    static bool valid(std::string_view text) {
        if (text.empty() || text.back() != '\n') return false;
        JsonLine reader(text.substr(0, text.size() - 1));
        if (!reader.peek('{') || !reader.value()) return false;
        return reader.at_ == reader.text_.size();
    }

  private:
    explicit JsonLine(std::string_view text) : text_(text) {}

    bool peek(char c) const { return at_ < text_.size() && text_[at_] == c; }
    bool take(char c) {
        if (!peek(c)) return false;
        ++at_;
        return true;
    }
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }
    static bool hex(char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    bool string() {
        if (!take('"')) return false;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return true;
            if (c < 0x20) return false;
            if (c != '\\') continue;
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            if (e == 'u') {
                for (int i = 0; i < 4; ++i)
                    if (at_ >= text_.size() || !hex(text_[at_++])) return false;
            } else if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos) {
                return false;
            }
        }
        return false;
    }
    bool digits() {
        const std::size_t from = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        return at_ > from;
    }
    bool number() {
        take('-');
        if (take('0')) {
            if (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') return false;
        } else if (!digits()) {
            return false;
        }
        if (take('.') && !digits()) return false;
        if (take('e') || take('E')) {
            if (!take('+')) take('-');
            if (!digits()) return false;
        }
        return true;
    }
    bool value() {
        if (++depth_ > 32) return false;
        bool ok = false;
        if (take('{')) {
            ok = true;
            if (!take('}')) {
                do
                    ok = string() && take(':') && value();
                while (ok && take(','));
                ok = ok && take('}');
            }
        } else if (take('[')) {
            ok = true;
            if (!take(']')) {
                do
                    ok = value();
                while (ok && take(','));
                ok = ok && take(']');
            }
        } else if (peek('"')) {
            ok = string();
        } else if (literal("true") || literal("false") || literal("null")) {
            ok = true;
        } else {
            ok = number();
        }
        --depth_;
        return ok;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

// The fields of one CSV record followed by its newline and nothing else; none when text is
// not one such record.
inline std::optional<std::size_t> csvFieldCount(std::string_view text) {
    if (text.empty() || text.back() != '\n') return std::nullopt;
    std::size_t fields = 1;
    bool quoted = false;
    bool fieldStart = true;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') continue;
            if (i + 2 < text.size() && text[i + 1] == '"') {
                ++i;
                continue;
            }
            quoted = false;
            // A closing quote ends the field.
            if (text[i + 1] != ',' && i + 2 != text.size()) return std::nullopt;
            continue;
        }
        if (c == '"') {
            if (!fieldStart) return std::nullopt;
            quoted = true;
            fieldStart = false;
        } else if (c == ',') {
            ++fields;
            fieldStart = true;
        } else if (c == '\n' || c == '\r') {
            return std::nullopt;  // a line break outside quotes ends the record early
        } else {
            fieldStart = false;
        }
    }
    if (quoted) return std::nullopt;
    return fields;
}

}  // namespace vexmoor::fuzzing

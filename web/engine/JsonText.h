#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace vexmoor::web {

// Builds one flat JSON object, the form in which the engine answers the page.
class JsonText {
  public:
    JsonText& add(std::string_view key, std::string_view text) {
        name(key);
        quoted(text);
        return *this;
    }
    JsonText& add(std::string_view key, const char* text) {
        return add(key, std::string_view(text));
    }
    JsonText& add(std::string_view key, bool value) {
        name(key);
        out_ += value ? "true" : "false";
        return *this;
    }
    JsonText& add(std::string_view key, std::int64_t value) {
        name(key);
        out_ += std::to_string(value);
        return *this;
    }
    JsonText& add(std::string_view key, std::int32_t value) {
        return add(key, std::int64_t(value));
    }
    // Seventeen significant digits: the page reads back exactly this double.
    JsonText& add(std::string_view key, double value) {
        name(key);
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.17g", value);
        out_ += digits;
        return *this;
    }

    std::string finish() { return out_ + '}'; }

  private:
    void name(std::string_view key) {
        out_ += out_.size() == 1 ? "" : ",";
        quoted(key);
        out_ += ':';
    }
    // Texts are UTF-8 and pass through as they are; quotes, backslashes and control
    // characters are escaped.
    void quoted(std::string_view text) {
        out_ += '"';
        for (const char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\') {
                out_ += '\\';
                out_ += c;
            } else if (byte < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", unsigned(byte));
                out_ += escape;
            } else {
                out_ += c;
            }
        }
        out_ += '"';
    }

    std::string out_ = "{";
};

}  // namespace vexmoor::web

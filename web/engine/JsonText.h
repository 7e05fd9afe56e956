#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/Utf8Text.h"

namespace vexmoor::web {

// Builds one JSON object, the form in which the engine answers the page: texts, flags,
// numbers and lists of them. Texts are escaped as the report's JSON escapes them
// (core::jsonString).
class JsonText {
  public:
    JsonText& add(std::string_view key, std::string_view text) {
        name(key);
        out_ += core::jsonString(text);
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
    JsonText& add(std::string_view key, double value) {
        name(key);
        number(value);
        return *this;
    }
    JsonText& add(std::string_view key, const std::vector<std::string>& texts) {
        return list(key, texts,
                    [this](const std::string& text) { out_ += core::jsonString(text); });
    }
    // A missing number is null.
    JsonText& add(std::string_view key, const std::vector<std::optional<double>>& values) {
        return list(key, values, [this](const std::optional<double>& value) {
            if (value)
                number(*value);
            else
                out_ += "null";
        });
    }

    // A value that is JSON already (an object or a list the engine built).
    JsonText& addJson(std::string_view key, std::string_view json) {
        name(key);
        out_ += json;
        return *this;
    }

    // Objects that finish() of other JsonTexts made.
    JsonText& addObjects(std::string_view key, const std::vector<std::string>& objects) {
        return list(key, objects, [this](const std::string& object) { out_ += object; });
    }

    std::string finish() { return out_ + '}'; }

  private:
    void name(std::string_view key) {
        out_ += out_.size() == 1 ? "" : ",";
        out_ += core::jsonString(key);
        out_ += ':';
    }
    // Seventeen significant digits: the page reads back exactly this double.
    void number(double value) {
        char digits[32];
        std::snprintf(digits, sizeof digits, "%.17g", value);
        out_ += digits;
    }
    template <typename Item, typename Write>
    JsonText& list(std::string_view key, const std::vector<Item>& items, Write write) {
        name(key);
        out_ += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0) out_ += ',';
            write(items[i]);
        }
        out_ += ']';
        return *this;
    }

    std::string out_ = "{";
};

}  // namespace vexmoor::web

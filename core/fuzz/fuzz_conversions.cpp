// Arbitrary bytes as the text of a parameter field: the readers may only accept or throw
// CoreError, and what they accept must survive the trip through the writers. The first
// bytes also serve as a raw extended real and a 32-bit integer for the writers.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/util/CoreError.h"
#include "core/util/NumberText.h"

using namespace vexmoor::core;

namespace {

void require(bool condition, const char* what, std::string_view text) {
    if (condition) return;
    std::fprintf(stderr, "%s: '%.*s'\n", what, int(text.size()), text.data());
    std::abort();
}

template <typename Call>
auto accepted(Call call) -> std::optional<decltype(call())> {
    try {
        return call();
    } catch (const CoreError&) {
        return std::nullopt;
    }
}

// A finite value's text reads back as the value rounded to 15 digits, which writes the
// same text again.
void checkRealText(long double value, std::string_view separator) {
    const std::string text = FloatToStr(value, separator);
    if (!std::isfinite(value)) return;
    const auto reread = accepted([&] { return StrToFloat(text, separator); });
    require(reread.has_value(), "real text rejected", text);
    require(FloatToStr(*reread, separator) == text, "real text not stable", text);
}

void checkIntegerText(std::string_view text) {
    const auto value = accepted([&] { return StrToInt(text); });
    if (!value) return;
    require(StrToInt(IntToStr(*value)) == *value, "integer text does not read back", text);
    // A decimal integer text is a real text too, with the same value.
    if (text.find_first_of("$xX") == std::string_view::npos) {
        const auto real = accepted([&] { return StrToFloat(text, "."); });
        require(real && *real == *value, "decimal integer read differently as real", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    checkIntegerText(text);

    // The two usual separators and one of two bytes.
    const std::string_view separators[3] = {",", ".", "\xd9\xab"};
    std::optional<long double> underSeparator[3];
    for (int i = 0; i < 3; ++i) {
        underSeparator[i] = accepted([&] { return StrToFloat(text, separators[i]); });
        if (underSeparator[i]) checkRealText(*underSeparator[i], separators[i]);
    }
    if (text.find_first_of(",.\xd9") == std::string_view::npos) {
        require(underSeparator[0] == underSeparator[1] && underSeparator[1] == underSeparator[2],
                "separator changed a plain text", text);
    }

    if (size >= 10) {
        long double raw = 0;
        std::memcpy(&raw, data, 10);
        for (const std::string_view separator : separators)
            checkRealText(raw, separator);
        accepted([&] { return roundHalfEven(raw); });
        accepted([&] { return checkedMultiply(raw, raw); });
        accepted([&] { return checkedDivide(1, raw); });
    }
    if (size >= 4) {
        std::int32_t seconds = 0;
        std::memcpy(&seconds, data, 4);
        require(timeText(seconds).size() >= 9, "short time text", text);
    }
    return 0;
}

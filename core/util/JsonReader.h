#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A small, strict reader of JSON texts (RFC 8259) for the few documents users hand to
// Vexmoor, such as competition profiles: no comments, no trailing commas, no repeated keys,
// valid UTF-8 only, nesting at most kMaxJsonDepth deep.
namespace vexmoor::core {

inline constexpr int kMaxJsonDepth = 32;

struct JsonMember;

struct JsonValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool flag = false;
    double number = 0;
    std::string text;                 // a string, as UTF-8
    std::vector<JsonValue> items;     // an array
    std::vector<JsonMember> members;  // an object, in the text's order
    std::size_t at = 0;               // the byte of the text where the value begins
};

struct JsonMember {
    std::string first;  // the key
    JsonValue second;
    std::size_t keyAt = 0;  // the byte of the text where the key's opening quote is
};

// The value of text, a byte order mark at its start skipped. Takes time linear in the
// text's length. Throws CoreError naming the line and column of the first fault.
JsonValue readJson(std::string_view text);

// Where byte at of text lies, as messages name it: "line 3, column 14" (lines counted from
// 1 at each line feed, columns from 1 in characters, not bytes).
std::string jsonPlace(std::string_view text, std::size_t at);

// "a string", "a number", ... for messages.
std::string_view jsonKindName(JsonValue::Kind kind);

}  // namespace vexmoor::core

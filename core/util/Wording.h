#pragma once

#include <string_view>

namespace vexmoor::core {

// A text in the two languages of the program's captions, English and Russian. The words of
// a fact live beside the code that reads or judges it, each once, for every face.
struct Wording {
    std::string_view english;
    std::string_view russian;
};

}  // namespace vexmoor::core

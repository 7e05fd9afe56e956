#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <utility>

namespace vexmoor::core {

// An error meant for the user, raised by the core: a parameter text that is not a number,
// an arithmetic overflow. The message is the exact text to show, in UTF-8; the window, the
// commands and the web page each show it in their own way.
class CoreError : public std::exception {
  public:
    explicit CoreError(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

  private:
    std::string message_;
};

// A message as the window's error box shows it: one that ends in a letter or a digit (any
// character after '.' in code order; every byte of a UTF-8 sequence is) gets a closing ".".
inline std::string errorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
    return text;
}

}  // namespace vexmoor::core

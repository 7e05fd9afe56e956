#include "core/util/FileMessages.h"

namespace vexmoor::core {

std::string cannotReadMessage(std::string_view name, std::string_view reason) {
    std::string message = "Cannot read \"";
    message += name;
    message += "\": ";
    message += reason;
    return message;
}

}  // namespace vexmoor::core

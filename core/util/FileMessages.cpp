#include "core/util/FileMessages.h"

namespace vexmoor::core {

std::string cannotReadMessage(std::string_view name, std::string_view reason) {
    std::string message = "Cannot read \"";
    message += name;
    message += "\": ";
    message += reason;
    return message;
}

std::string cannotReadArchiveMessage(std::string_view name, std::string_view reason) {
    std::string message = "Cannot read the archive \"";
    message += name;
    message += "\": ";
    message += reason;
    return message;
}

std::string archiveNotWholeMessage(std::string_view name, std::string_view fault) {
    std::string message = "Cannot read the archive \"";
    message += name;
    message += "\" whole: ";
    message += fault;
    return message;
}

}  // namespace vexmoor::core

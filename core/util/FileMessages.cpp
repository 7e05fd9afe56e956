#include "core/util/FileMessages.h"

namespace vexmoor::core {

namespace {

// `opening"name"closing` followed by detail: every message of a file names it in quotes.
std::string quotedMessage(std::string_view opening, std::string_view name, std::string_view closing,
                          std::string_view detail) {
    std::string message(opening);
    message += '"';
    message += name;
    message += '"';
    message += closing;
    message += detail;
    return message;
}

}  // namespace

std::string cannotReadMessage(std::string_view name, std::string_view reason) {
    return quotedMessage("Cannot read ", name, ": ", reason);
}

std::string cannotReadArchiveMessage(std::string_view name, std::string_view reason) {
    return quotedMessage("Cannot read the archive ", name, ": ", reason);
}

std::string archiveNotWholeMessage(std::string_view name, std::string_view fault) {
    return quotedMessage("Cannot read the archive ", name, " whole: ", fault);
}

}  // namespace vexmoor::core

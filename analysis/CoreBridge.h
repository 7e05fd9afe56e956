#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <utility>

#include "AppError.h"
#include "core/CoreError.h"

// Between the Qt side and the core: texts cross as UTF-8, errors of the core become the
// AppError that the window and the commands show.
namespace vexmoor {

inline std::string toUtf8(const QString& text) {
    return text.toStdString();
}

inline QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// Runs work and gives its result; a CoreError it throws becomes an AppError with the same
// message.
template <typename Work>
decltype(auto) translatingCoreErrors(Work&& work) {
    try {
        return std::forward<Work>(work)();
    } catch (const core::CoreError& e) {
        throw AppError(fromUtf8(e.message()));
    }
}

}  // namespace vexmoor

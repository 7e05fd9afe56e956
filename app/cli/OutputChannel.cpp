#include "app/cli/OutputChannel.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/util/Utf8Text.h"

namespace vexmoor {

bool OutputChannel::write(QByteArrayView bytes) {
    const char* next = bytes.data();
    qsizetype left = bytes.size();
    while (error_ == 0 && left > 0) {
        const ssize_t written = ::write(fd_, next, std::size_t(left));
        if (written < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        if (written == 0) {
            error_ = EIO;  // nothing taken and no reason given: do not spin
            continue;
        }
        next += written;
        left -= written;
    }
    return error_ == 0;
}

bool OutputChannel::finish() {
    if (error_ != 0) return false;
    const int duplicate = ::dup(fd_);
    if (duplicate < 0) {
        // Without a free descriptor the check cannot be made; a closed one is a failure.
        if (errno == EBADF) error_ = EBADF;
        return error_ == 0;
    }
    // Linux closes the descriptor even when close reports EINTR; the data's fate is then
    // unknown, not known to be lost.
    if (::close(duplicate) != 0 && errno != EINTR) error_ = errno;
    return error_ == 0;
}

void CommandErrors::write(const QString& message) const {
    const QByteArray prefix =
        *command_ ? QByteArray("vexmoor ") + command_ + ": " : QByteArray("vexmoor: ");
    // A message quotes names and texts of files: their control characters are shown, not
    // sent to the terminal.
    const std::string shown = core::escapedControls(message.toStdString());
    OutputChannel(STDERR_FILENO).write(prefix + QByteArray::fromStdString(shown) + '\n');
}

int CommandErrors::outputFailed(const OutputChannel& out) const {
    write(QStringLiteral("cannot write the output: ") +
          QString::fromLocal8Bit(std::strerror(out.error())));
    return 1;
}

}  // namespace vexmoor

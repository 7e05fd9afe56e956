#pragma once

#include <QByteArrayView>
#include <QString>

namespace vexmoor {

// A command's output, written straight to a file descriptor with write(2): a failure (a
// full disk, /dev/full, a closed pipe) shows at the write that meets it instead of being
// lost in a buffer. After the first failure nothing more is written.
class OutputChannel {
  public:
    explicit OutputChannel(int fd) : fd_(fd) {}

    // Writes all of bytes, carrying on after short writes and interrupted calls. False
    // once any write has failed.
    bool write(QByteArrayView bytes);

    // The end of the output: reports what the system raises only when the file is closed
    // (a network file system writes back then) by closing a duplicate of the descriptor;
    // the descriptor itself stays open. False once any write has failed.
    bool finish();

    bool failed() const { return error_ != 0; }
    // errno of the first failure, 0 without one.
    int error() const { return error_; }

  private:
    int fd_;
    int error_ = 0;
};

// A command's messages on stderr, each a line that starts with "vexmoor COMMAND: " (just
// "vexmoor: " for an empty command, the program's own messages), with the control
// characters of the message escaped (core::escapedControls).
class CommandErrors {
  public:
    explicit CommandErrors(const char* command) : command_(command) {}

    void write(const QString& message) const;
    // Tells that out could not be written, with the system's reason; gives exit status 1.
    int outputFailed(const OutputChannel& out) const;

  private:
    const char* command_;
};

}  // namespace vexmoor

#pragma once

#include <signal.h>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace vexmoor {

// Turns Ctrl+C (SIGINT) and SIGTERM into a signal of the event loop, so that a command
// that runs until it is stopped ends in an orderly way. The two signals are blocked and
// read from a signalfd when the loop gets to them: no work happens in a signal handler.
// A SIGINT that the process was started ignoring (a background job of a script) stays
// ignored. The signals are unblocked again on destruction, those that came meanwhile
// taken as read.
class StopSignals : public QObject {
    Q_OBJECT

  public:
    // Throws AppError when the signals cannot be redirected.
    StopSignals();
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  signals:
    void stopRequested();

  private:
    void readSignals();

    sigset_t taken_;
    sigset_t previousMask_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vexmoor

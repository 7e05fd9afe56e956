#pragma once

#include <signal.h>
#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace vexmoor {

// Keeps every signal that would end the window's process (endingSignals) from ending it in
// the middle of a store, whichever thread the kernel would hand it to. A signal sent to a
// process goes to any one thread that does not block it, and the window has many: Qt's,
// the platform's, and those that the file dialogs and the accessibility bridge start later.
// So the signals are blocked in the main thread before any other thread exists, and each
// thread started from then on inherits the block, whoever starts it; they are read from a
// signalfd in the event loop instead, which ends the process as the signal would have
// (endAsSignalWould). A store runs in the main thread between two events, so a signal that
// comes during it waits, and ends the store early (StoreSignals::stopRequested), until the
// new file is either in place or removed. Nothing runs in a signal handler. The program
// starts no other program, which would inherit the block.
class WindowSignals : public QObject {
    Q_OBJECT

  public:
    // Blocks the signals: before the application object and any thread.
    WindowSignals();
    ~WindowSignals() override;
    WindowSignals(const WindowSignals&) = delete;
    WindowSignals& operator=(const WindowSignals&) = delete;

    // Reads them in the event loop from now on: once the application object exists.
    void listen();

  private:
    void endBySignal();

    sigset_t held_;
    sigset_t previousMask_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vexmoor

#include "app/window/WindowSignals.h"

#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include "savefile/StoreSignals.h"

namespace vexmoor {

WindowSignals::WindowSignals() : held_(endingSignals()) {
    sigemptyset(&previousMask_);
    if (pthread_sigmask(SIG_BLOCK, &held_, &previousMask_) != 0) return;
    fd_ = ::signalfd(-1, &held_, SFD_NONBLOCK | SFD_CLOEXEC);
    // Without a descriptor to read them from, the signals end the window as before: only
    // a store's own thread holds them then.
    if (fd_ < 0) pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

WindowSignals::~WindowSignals() {
    notifier_.reset();
    if (fd_ < 0) return;
    // One that came meanwhile ends the process now, as it would have.
    signalfd_siginfo info{};
    if (::read(fd_, &info, sizeof info) == ssize_t(sizeof info))
        endAsSignalWould(int(info.ssi_signo));
    ::close(fd_);
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void WindowSignals::listen() {
    if (fd_ < 0 || notifier_) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &WindowSignals::endBySignal);
    // One that came before the event loop runs is read at its first turn.
    endBySignal();
}

void WindowSignals::endBySignal() {
    signalfd_siginfo info{};
    if (::read(fd_, &info, sizeof info) == ssize_t(sizeof info))
        endAsSignalWould(int(info.ssi_signo));
}

}  // namespace vexmoor

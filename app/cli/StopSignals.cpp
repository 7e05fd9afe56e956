#include "app/cli/StopSignals.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/AppError.h"

namespace vexmoor {

namespace {

bool ignored(int signal) {
    struct sigaction action {};
    return ::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

[[noreturn]] void cannotTake(int error) {
    throw AppError(QStringLiteral("Cannot take the stop signals: ") +
                   QString::fromLocal8Bit(std::strerror(error)));
}

}  // namespace

StopSignals::StopSignals() {
    sigemptyset(&taken_);
    sigaddset(&taken_, SIGTERM);
    if (!ignored(SIGINT)) sigaddset(&taken_, SIGINT);
    // Blocked before the descriptor exists, so that none is lost in between.
    if (const int error = ::pthread_sigmask(SIG_BLOCK, &taken_, &previousMask_); error != 0)
        cannotTake(error);
    fd_ = ::signalfd(-1, &taken_, SFD_NONBLOCK | SFD_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
        cannotTake(error);
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &StopSignals::readSignals);
}

StopSignals::~StopSignals() {
    notifier_.reset();
    // Read what came, so that unblocking does not deliver it with its default action.
    signalfd_siginfo info{};
    while (::read(fd_, &info, sizeof info) == ssize_t(sizeof info)) {
    }
    ::close(fd_);
    ::pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
}

void StopSignals::readSignals() {
    signalfd_siginfo info{};
    bool stop = false;
    while (::read(fd_, &info, sizeof info) == ssize_t(sizeof info))
        stop = true;
    if (stop) emit stopRequested();
}

}  // namespace vexmoor

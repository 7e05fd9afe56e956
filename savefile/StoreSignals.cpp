#include "savefile/StoreSignals.h"

#include <pthread.h>

#include <array>

namespace vexmoor {

namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

}  // namespace

StoreSignals::StoreSignals() {
    sigemptyset(&held_);
    sigemptyset(&previous_);
    if (pthread_sigmask(SIG_SETMASK, nullptr, &previous_) != 0) return;
    for (const int signal : kStopSignals) {
        struct sigaction action {};
        if (sigaction(signal, nullptr, &action) != 0) continue;
        // Blocked, an ignored signal would be kept pending instead of dropped.
        if (action.sa_handler == SIG_IGN || sigismember(&previous_, signal)) continue;
        sigaddset(&held_, signal);
        holding_ = true;
    }
    if (holding_) holding_ = pthread_sigmask(SIG_BLOCK, &held_, nullptr) == 0;
}

StoreSignals::~StoreSignals() {
    if (holding_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool StoreSignals::stopRequested() const {
    if (!holding_) return false;
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (const int signal : kStopSignals)
        if (sigismember(&held_, signal) && sigismember(&pending, signal)) return true;
    return false;
}

}  // namespace vexmoor

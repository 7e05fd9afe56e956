#include "savefile/StoreSignals.h"

#include <pthread.h>
#include <unistd.h>

#include <array>

namespace vexmoor {

namespace {

// Every signal whose default action terminates the process or dumps its core; the
// real-time ones besides (their default is to terminate). SIGKILL and SIGSTOP cannot be
// blocked; SIGCHLD, SIGCONT, SIGURG and SIGWINCH are ignored by default, and SIGTSTP,
// SIGTTIN and SIGTTOU stop the process without ending it.
constexpr std::array kEndingByDefault{
    SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS,
};

bool endsTheProcessNow(int signal) {
    struct sigaction action {};
    return sigaction(signal, nullptr, &action) == 0 && !(action.sa_flags & SA_SIGINFO) &&
           action.sa_handler == SIG_DFL;
}

}  // namespace

sigset_t endingSignals() {
    sigset_t ending;
    sigemptyset(&ending);
    for (const int signal : kEndingByDefault)
        if (endsTheProcessNow(signal)) sigaddset(&ending, signal);
    // From SIGRTMIN on: glibc keeps the two below it for its threads.
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        if (endsTheProcessNow(signal)) sigaddset(&ending, signal);
    return ending;
}

void endAsSignalWould(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    raise(signal);  // pending in this thread, which blocks it, and delivered once unblocked
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    _exit(128 + signal);  // not reached: the default action of an ending signal ends it
}

StoreSignals::StoreSignals() : ending_(endingSignals()) {
    sigemptyset(&previous_);
    if (pthread_sigmask(SIG_SETMASK, nullptr, &previous_) != 0) return;
    holding_ = pthread_sigmask(SIG_BLOCK, &ending_, nullptr) == 0;
}

StoreSignals::~StoreSignals() {
    // A signal held meanwhile is delivered here, and ends the process.
    if (holding_) pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool StoreSignals::stopRequested() const {
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&ending_, signal) == 1 && sigismember(&pending, signal) == 1) return true;
    return false;
}

}  // namespace vexmoor

#pragma once

#include <signal.h>

namespace vexmoor {

// The signals whose default action ends the process (terminate or dump core) and that can
// be blocked: SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXCPU,
// SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGSYS, SIGTRAP, SIGABRT, SIGILL,
// SIGFPE, SIGBUS, SIGSEGV and the real-time signals (those glibc keeps for its threads
// aside), as far as their action is still the default one: a signal that the process
// ignores, or handles itself, does not end it.
sigset_t endingSignals();

// Ends the process as signal would by its default action (a core dump included), from a
// thread that blocks it: for a reader of blocked signals (the window's) that took it.
[[noreturn]] void endAsSignalWould(int signal);

// Holds back every ending signal (endingSignals) while a store runs, so that none can end
// the process between the creation of the new file and its rename and leave the file
// behind. The store asks stopRequested() between its steps; when it is true the store
// removes its new file and gives up, and the destructor lets the signal through, which then
// ends the process as it would have. No signal handler is installed.
//
// Only the calling thread's mask changes. A process with other threads (the window: Qt's
// and the platform's) blocks the ending signals in all of them before they start, so that
// no thread can take one during a store (app/window/WindowSignals), and ends the process
// by them in its event loop, between stores; stopRequested() counts those as well, so a
// store in such a process ends early too.
class StoreSignals {
  public:
    StoreSignals();
    ~StoreSignals();
    StoreSignals(const StoreSignals&) = delete;
    StoreSignals& operator=(const StoreSignals&) = delete;

    bool stopRequested() const;

  private:
    sigset_t ending_;    // the signals that would end the process, pending ones end a store
    sigset_t previous_;  // the thread's mask before
    bool holding_ = false;
};

}  // namespace vexmoor

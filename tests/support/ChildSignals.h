#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace vexmoor::testing {

// In a child just forked to run the program under a signal: every signal at its default
// action and unblocked, whatever the test runner set, and no core file, so that a signal
// ends the child as it would end the program started from a shell.
inline void defaultSignalsWithoutCore() {
    for (int signal = 1; signal < NSIG; ++signal)
        ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
}

}  // namespace vexmoor::testing

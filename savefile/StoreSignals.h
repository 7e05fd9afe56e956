#pragma once

#include <signal.h>

namespace vexmoor {

// Holds back SIGINT, SIGTERM and SIGHUP while a store runs, so that one of them cannot end
// the process between the creation of the new file and its rename and leave the file
// behind. The store asks stopRequested() between its steps; when it is true the store
// removes its new file and gives up, and the destructor lets the signal through, which
// then ends the process as it would have (or runs the handler the process has for it).
// A signal that the process ignores, or that the calling thread blocks already (a
// command reading them from a signalfd), is left alone. No signal handler is installed.
// Only the calling thread's mask changes: in a process with other threads that take
// these signals, the kernel may hand one to them instead.
class StoreSignals {
  public:
    StoreSignals();
    ~StoreSignals();
    StoreSignals(const StoreSignals&) = delete;
    StoreSignals& operator=(const StoreSignals&) = delete;

    bool stopRequested() const;

  private:
    sigset_t held_;
    sigset_t previous_;
    bool holding_ = false;
};

}  // namespace vexmoor

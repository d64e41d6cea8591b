// SIGINT, SIGTERM and SIGHUP, which ask a run to stop. A program of ours ends by them as it
// would by their default (status 128 + the signal), but never leaves a temporary file
// behind; a run of the emulated panel first finishes its outputs as far as it went.
//
// Only signals that the program leaves at their default are caught: a program that
// handles one itself, or ignores it (nohup), keeps what it chose. SIGPIPE is never touched.
#pragma once

#include <csignal>

namespace epdfile {

enum class OnStop {
  kEndAtOnce,  // the handler removes the temporaries and ends the process by the signal
  kFinishRun,  // the handler notes the signal and the run stops at its next step; a second
               // signal ends the process at once
};

// Catches the three signals where they are at their default, or changes what our own
// handler does. The handler does not restart the calls it interrupts, so that a run asleep
// or waiting on a read wakes up and stops.
void catch_stop_signals(OnStop on_stop);

// The signal that asked the run to stop, 0 while none has.
inline volatile std::sig_atomic_t stop_signal_caught = 0;
inline int stop_signal() {
  return stop_signal_caught;
}

// "SIGINT", "SIGTERM", "SIGHUP", or "a signal" for another.
const char* signal_name(int signal);

// Removes the temporaries and ends the process by `signal`, with its default action.
[[noreturn]] void end_by_signal(int signal);

}  // namespace epdfile

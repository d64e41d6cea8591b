/*
 * One handler serves the three signals. In a run that is to finish, it stores the first signal in
 * stop_signal_caught for the run to poll. A second one, or the first in any other program, goes to
 * end_by_signal(), which unlinks the listed temporaries and raises the signal again.
 */
#include "files/stop_signals.h"

#include <unistd.h>

#include <cstdio>

#include "files/temporaries.h"

namespace epdfile {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t finish_run = 0;

void on_stop_signal(int signal) {
  if (finish_run && stop_signal_caught == 0) {
    stop_signal_caught = signal;
    return;
  }
  end_by_signal(signal);
}

}  // namespace

void catch_stop_signals(OnStop on_stop) {
  // Set before the handler is installed, so that a signal arriving at once already finds the mode.
  finish_run = on_stop == OnStop::kFinishRun;
  for (int signal : kStopSignals) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) != 0 ||
        (now.sa_handler != SIG_DFL && now.sa_handler != on_stop_signal)) {
      continue;
    }
    struct sigaction ours {};
    ours.sa_handler = on_stop_signal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = 0;  // no SA_RESTART: a sleep or a read returns, and the run stops
    ::sigaction(signal, &ours, nullptr);
  }
}

const char* signal_name(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      return "a signal";
  }
}

void end_by_signal(int signal) {
  remove_listed_temporaries();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  // A signal is blocked while its own handler runs: without this, raise() would only leave it
  // pending.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);  // should the signal not end the process
}

}  // namespace epdfile

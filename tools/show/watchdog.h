// A watchdog for a run that waits on the panel: the driver's busy wait has no end of its own,
// and a program run from cron must not hang.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace epdshow {

class Watchdog {
 public:
  // Unless destroyed within `limit`, writes `message` on standard error and ends the process
  // with `status`, whatever the process is waiting on.
  Watchdog(std::chrono::milliseconds limit, std::string message, int status);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  void watch(std::chrono::milliseconds limit);

  const std::string message_;
  const int status_;
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread thread_;  // last: it starts once the members it reads are set
};

}  // namespace epdshow

#include "tools/show/watchdog.h"

#include <unistd.h>

#include <cstdlib>

namespace epdshow {

Watchdog::Watchdog(std::chrono::milliseconds limit, std::string message, int status)
    : message_(std::move(message)), status_(status), thread_([this, limit] { watch(limit); }) {}

Watchdog::~Watchdog() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_one();
  thread_.join();
}

void Watchdog::watch(std::chrono::milliseconds limit) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (stopped_.wait_for(lock, limit, [this] { return stop_; })) {
    return;
  }
  // The other thread may be anywhere, even inside the standard streams: write the bytes
  // straight to the descriptor and end without running anything else of the program.
  const ssize_t written = ::write(STDERR_FILENO, message_.data(), message_.size());
  static_cast<void>(written);
  std::_Exit(status_);
}

}  // namespace epdshow

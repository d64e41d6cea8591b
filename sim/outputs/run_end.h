// Ends the run on a report that a real program would never get past (a wait on the busy
// line of a sleeping panel): says so on standard error, lets every output finish, and
// ends the process with kStuckStatus, keeping what the program printed.
#pragma once

#include <functional>

#include "sim/observer.h"

namespace epdsim {

inline constexpr int kStuckStatus = 3;

class RunEnd final : public PanelObserver {
 public:
  // `finish_run` makes the panel finish, so that every output closes.
  explicit RunEnd(std::function<void()> finish_run) : finish_run_(std::move(finish_run)) {}

  bool wants_refreshes() const override { return false; }
  void reported(const Report& report) override;

 private:
  std::function<void()> finish_run_;
};

}  // namespace epdsim

// The emulator's lines on standard error: the first reports as they happen, and the
// summary at the end of a run that drove the panel.
#pragma once

#include <string>

#include "sim/observer.h"

namespace epdsim {

class FrameFolder;
class FailedOutputs;

class Console final : public PanelObserver {
 public:
  // `folder` (nullptr when `frames_wanted` could not be kept, or were not wanted) and
  // `failed` go in the summary; `log_kept` says where the reports beyond the first few can
  // be read.
  Console(const FrameFolder* folder, bool frames_wanted, bool log_kept, const FailedOutputs& failed)
      : folder_(folder), frames_wanted_(frames_wanted), log_kept_(log_kept), failed_(failed) {}

  bool wants_refreshes() const override { return false; }
  void reported(const Report& report) override;
  void finished(const RunCounts& counts, std::uint64_t time_ns) override;

 private:
  const FrameFolder* folder_;
  bool frames_wanted_;
  bool log_kept_;
  const FailedOutputs& failed_;
  int reports_printed_ = 0;
};

}  // namespace epdsim

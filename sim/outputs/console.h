// The emulator's lines on standard error: the first reports as they happen, and the
// summary at the end of a run that drove the panel.
#pragma once

#include <string>

#include "sim/observer.h"

namespace epdsim {

class Console final : public PanelObserver {
 public:
  // `frames_page` goes in the summary; `log_kept` says where the reports beyond the first
  // few can be read.
  Console(std::string frames_page, bool log_kept)
      : frames_page_(std::move(frames_page)), log_kept_(log_kept) {}

  void reported(const Report& report) override;
  void finished(const RunCounts& counts, std::uint64_t time_ns) override;

 private:
  std::string frames_page_;
  bool log_kept_;
  int reports_printed_ = 0;
};

}  // namespace epdsim

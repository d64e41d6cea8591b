#include "sim/outputs/console.h"

#include <cstdio>

#include "sim/outputs/failed_outputs.h"
#include "sim/outputs/summary.h"

namespace epdsim {
namespace {

// Reports beyond this many go to the log and the summary, not to standard error.
constexpr int kReportsOnConsole = 20;

}  // namespace

void Console::reported(const Report& r) {
  if (ends_run(r.kind) || reports_printed_ >= kReportsOnConsole) {
    return;  // a report that ends the run is told by the run's end
  }
  std::fprintf(stderr, "epd-sim: at %.6f s: %s\n", static_cast<double>(r.time_ns) / 1e9,
               describe(r).c_str());
  if (++reports_printed_ == kReportsOnConsole) {
    std::fprintf(stderr, "epd-sim: further reports only in the summary%s\n",
                 log_kept_ ? " and the log" : "");
  }
}

void Console::finished(const RunCounts& counts, std::uint64_t) {
  if (!counts.driven) {
    return;  // a board that never drove the panel has nothing to say
  }
  std::fflush(stdout);  // the program's last lines come before the summary
  std::fprintf(stderr, "epd-sim: %s\n",
               summary_line(counts, folder_, frames_wanted_, failed_.incomplete()).c_str());
}

}  // namespace epdsim

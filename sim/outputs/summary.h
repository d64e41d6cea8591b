// The one line that sums a run up, at its end on standard error and in the command log.
#pragma once

#include <string>
#include <vector>

#include "sim/observer.h"

namespace epdsim {

class FrameFolder;

// "4 refreshes shown (2 full, 1 fast, 0 base, 1 partial), 1 load, 3 reports (2 of ghosts);
// frames: DIR/index.html", then "; incomplete: ..." naming the outputs that could not be
// written whole, and "; stopped by SIGINT" for a run that a signal stopped. `folder` is the
// frames folder, nullptr when frames are not kept (`frames_wanted` when they could not be).
std::string summary_line(const RunCounts& counts, const FrameFolder* folder, bool frames_wanted,
                         const std::vector<std::string>& incomplete);

}  // namespace epdsim

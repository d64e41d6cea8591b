// The one line that sums a run up, at its end on standard error and in the command log.
#pragma once

#include <string>

#include "sim/observer.h"

namespace epdsim {

// "4 refreshes shown (2 full, 1 fast, 0 base, 1 partial), 1 load, 3 reports (2 of ghosts);
// frames: DIR/index.html". `frames_page` is the page's path, empty when no frames were kept.
std::string summary_line(const RunCounts& counts, const std::string& frames_page);

}  // namespace epdsim

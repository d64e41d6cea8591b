// The frames page, index.html: every frame in order, enlarged, with its caption, the
// command-log lines that led to it and, for a partial refresh, the rectangle it changed and
// an overlay of the ghosts it left.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sim/picture.h"

namespace epdsim {

inline constexpr int kPageScale = 3;  // enlargement of the frames on the page

struct PageEntry {
  std::string file;         // "005-partial.png"
  std::string ghosts_file;  // its overlay of ghosts, empty when it left none
  long ghost_pixels = 0;
  std::string caption;
  std::optional<Box> changed;          // what a partial refresh changed, in memory pixels
  std::vector<std::string> log_lines;  // the command log since the frame before
};

// Where a page stands among the pages of a long run.
struct PagePlace {
  int first_frame = 1;   // the number of its first frame
  std::string previous;  // the file of the page before, "" for the first
  std::string next;      // the file of the page after, "" for the last
};

// The page; `with_log` false leaves the command-log lines out, for a page that must be small.
std::string page_html(const std::vector<PageEntry>& entries, const PagePlace& place = {},
                      bool with_log = true);

}  // namespace epdsim

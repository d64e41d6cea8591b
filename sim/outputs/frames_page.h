// The frames page, index.html: an index of the frames, then every frame in order, enlarged,
// with its caption and the command-log lines that led to it beside it and, for a partial
// refresh, the rectangle it changed and an overlay of the ghosts it left; a legend of the
// folder's files. While the run lasts the page reloads itself, so that it follows the run.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "sim/picture.h"

namespace epdsim {

inline constexpr int kPageScale = 3;  // enlargement of the frames on the page
// Frames a page holds: a run of any length keeps one page in memory.
inline constexpr std::size_t kFramesPerPage = 500;
inline constexpr const char* kPageTitle = "epd-sim: what the panel showed";
// How often a page written while the run lasts reloads itself.
inline constexpr int kPageReloadSeconds = 2;

struct PageEntry {
  int number = 0;           // the frame's number in the run
  std::string kind;         // "partial"
  std::string file;         // "005-partial.png"
  std::string ghosts_file;  // its overlay of ghosts, empty when it left none
  long ghost_pixels = 0;
  std::string caption;
  std::optional<Box> changed;          // what a partial refresh changed, in memory pixels
  std::vector<std::string> log_lines;  // the command log since the frame before
};

// Where a page stands among the pages of a long run, and whether the run goes on.
struct PagePlace {
  int first_frame = 1;   // the number of its first frame
  std::string previous;  // the file of the page before, "" for the first
  std::string next;      // the file of the page after, "" for the last
  bool running = false;  // the run goes on: the page reloads itself
};

// The page; `with_log` false leaves the command-log lines out, for a page that must be small.
std::string page_html(const std::vector<PageEntry>& entries, const PagePlace& place = {},
                      bool with_log = true);

}  // namespace epdsim

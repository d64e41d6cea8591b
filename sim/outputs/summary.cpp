/*
 * Puts the closing line together from left to right: refreshes by kind, loads, reports, where the
 * frames are, the outputs left incomplete and the signal that stopped the run. The last two, and
 * the count of ghosts, add nothing when there is nothing to tell.
 */
#include "sim/outputs/summary.h"

#include "files/printable.h"
#include "files/stop_signals.h"
#include "sim/outputs/frames.h"

namespace epdsim {
namespace {

// Only 1 takes the singular, so none reads "0 loads".
std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int of_kind(const RunCounts& counts, RefreshKind kind) {
  // The kind's enum value is the index, so the order of the enum and of the counts must agree.
  return counts.refreshes[static_cast<int>(kind)];
}

}  // namespace

std::string summary_line(const RunCounts& counts, const FrameFolder* folder, bool frames_wanted,
                         const std::vector<std::string>& incomplete) {
  std::string text =
      counted(static_cast<std::size_t>(counts.frames), "refresh", "refreshes") + " shown (";
  // Empty for the first kind, so that commas stand only between kinds.
  const char* separator = "";
  for (RefreshKind kind :
       {RefreshKind::kFull, RefreshKind::kFast, RefreshKind::kBase, RefreshKind::kPartial}) {
    text.append(separator).append(std::to_string(of_kind(counts, kind)));
    text.append(" ").append(refresh_name(kind));
    separator = ", ";
  }
  text += "), " +
          counted(static_cast<std::size_t>(of_kind(counts, RefreshKind::kLoad)), "load", "loads");
  text += ", " + counted(counts.reports, "report", "reports");
  if (counts.ghost_reports > 0) {
    text += " (" + std::to_string(counts.ghost_reports) + " of ghosts)";
  }
  // A null folder alone does not say why: frames_wanted tells frames nobody asked for, where the
  // hint helps, from a folder that failed to open.
  if (!folder && !frames_wanted) {
    text += "; frames not kept (set EPD_SIM_OUT=DIR to keep them)";
  } else if (!folder) {
    // the folder is among the incomplete outputs
  } else if (folder->page_written()) {
    text += "; frames: " + folder->index_path();
  } else {
    text += "; no frames page could be written in " + folder->dir();
  }
  const char* before = "; incomplete: ";
  for (const std::string& what : incomplete) {
    text.append(before).append(epdfile::printable(what));
    before = ", ";
  }
  // Zero means that no signal came.
  if (const int signal = epdfile::stop_signal()) {
    text += std::string("; stopped by ") + epdfile::signal_name(signal);
  }
  return text;
}

}  // namespace epdsim

/*
 * Checks the paths of a run against each other by adding them one at a time, in table order, to a
 * set that reports clashes. The table holds pointers to members of the settings, so one loop reads
 * every path and the handler of a clash can clear the setting that lost.
 */
#include "sim/run_paths.h"

#include <cstdio>

#include "files/printable.h"
#include "sim/outputs/frames.h"

namespace epdsim {

using epdfile::PathUse;

const std::vector<RunPath> kRunPaths = {
    {"EPD_SIM_TRACE", nullptr, &BoardSettings::trace_path, PathUse::kWrite},
    {"EPD_SIM_OUT", "--out", &BoardSettings::out_dir, PathUse::kFolder},
    {"EPD_SIM_LOG", "--log", &BoardSettings::log_path, PathUse::kWrite},
    {"EPD_SIM_VCD", "--vcd", &BoardSettings::vcd_path, PathUse::kWrite},
    {"EPD_SIM_STATE", "--state", &BoardSettings::state_path, PathUse::kReadWrite},
};

void add_run_paths(const BoardSettings& settings, bool by_option, epdfile::RunPaths& paths,
                   const std::function<void(const RunPath&, const std::string&)>& clashed) {
  for (const RunPath& p : kRunPaths) {
    const std::string& path = settings.*p.path;
    if (path.empty()) {
      continue;
    }
    // Gives "--log t" by option and "EPD_SIM_LOG=t" by variable; a row without an option uses its
    // variable either way.
    const std::string name =
        (by_option && p.option ? std::string(p.option) + " " : std::string(p.variable) + "=") +
        epdfile::printable(path);
    const epdfile::OwnedName owns = p.use == PathUse::kFolder ? FrameFolder::owns : nullptr;
    if (const epdfile::Clash clash = paths.add(name, path, p.use, owns)) {
      // The handler may clear the string that path refers to, so path must not be read after this
      // call.
      clashed(p, clash.sentence(name));
    }
  }
}

std::vector<std::string> refuse_clashing_paths(BoardSettings& settings) {
  std::vector<std::string> refused;
  epdfile::RunPaths paths = epdfile::program_paths();
  BoardSettings& s = settings;
  add_run_paths(s, false, paths, [&](const RunPath& p, const std::string& sentence) {
    std::fprintf(stderr, "epd-sim: %s: %s is left out\n", sentence.c_str(), p.variable);
    // Recorded before the path is cleared, while its text is still there to print.
    refused.push_back(std::string(p.variable) + "=" + epdfile::printable(s.*p.path) +
                      " (left out)");
    (s.*p.path).clear();
  });
  return refused;
}

}  // namespace epdsim

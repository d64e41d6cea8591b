// Every path a run of the emulated board reads or writes, as a table: the setting that
// names it, epd-replay's option for it, and how the run uses it. Before anything is written
// the paths are compared with each other (files/path_clash.h); a path of the table is one
// line here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "files/path_clash.h"
#include "sim/settings.h"

namespace epdsim {

struct RunPath {
  const char* variable;  // "EPD_SIM_LOG"
  const char* option;    // epd-replay's "--log", nullptr where it has none
  std::string BoardSettings::*path;
  epdfile::PathUse use;
};

// In the order the settings are taken: of two that clash, the later is refused.
extern const std::vector<RunPath> kRunPaths;

// Adds the settings' paths to `paths` in the table's order, named by option (for
// epd-replay) or by variable. For a path that clashes with one added before, `clashed`
// gets the path and the sentence that names both ("EPD_SIM_LOG=t is the same file as
// EPD_SIM_TRACE=t"); it is not added.
void add_run_paths(const BoardSettings& settings, bool by_option, epdfile::RunPaths& paths,
                   const std::function<void(const RunPath&, const std::string&)>& clashed);

// The emulator's way: each setting that clashes with one of the program's own paths or
// with an earlier setting is said on standard error, cleared, and returned for the
// summary's incomplete outputs.
std::vector<std::string> refuse_clashing_paths(BoardSettings& settings);

}  // namespace epdsim

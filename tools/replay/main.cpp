// epd-replay: runs a captured trace through the emulated panel and shows what the panel
// would have displayed and refused.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "sim/board.h"
#include "sim/panel.h"
#include "sim/replay.h"

namespace {

constexpr const char* kUsage =
    "usage: epd-replay TRACE [--out DIR] [--log FILE] [--vcd FILE] [--preview]\n"
    "                  [--partial copy|keep]\n"
    "Replays a trace written with EPD_SIM_TRACE through the emulated panel.\n"
    "  --out DIR   a PNG of every displayed frame and DIR/index.html\n"
    "  --log FILE  the decoded command log\n"
    "  --vcd FILE  the line-level waveform\n"
    "  --preview   draw each frame on standard error\n"
    "  --partial copy|keep\n"
    "              after a partial refresh the controller copies the black memory into\n"
    "              the red one (copy, the default) or keeps the red memory as written\n"
    "              (keep); under keep, pixels of earlier windows may stay as ghosts\n"
    "Exit status: 0 when the panel made no report, 1 when it did, 2 for a bad trace or usage,\n"
    "3 when the traced program waited on the busy line of a sleeping panel.\n";

bool parse_arguments(int argc, char** argv, std::string& trace, epdsim::BoardSettings& s) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (std::strcmp(arg, "--out") == 0 && has_value) {
      s.out_dir = argv[++i];
    } else if (std::strcmp(arg, "--log") == 0 && has_value) {
      s.log_path = argv[++i];
    } else if (std::strcmp(arg, "--vcd") == 0 && has_value) {
      s.vcd_path = argv[++i];
    } else if (std::strcmp(arg, "--preview") == 0) {
      s.preview = true;
    } else if (std::strcmp(arg, "--partial") == 0 && has_value) {
      const char* model = argv[++i];
      if (std::strcmp(model, "copy") != 0 && std::strcmp(model, "keep") != 0) {
        return false;
      }
      s.partial = std::strcmp(model, "keep") == 0 ? epdsim::PartialModel::kKeep
                                                  : epdsim::PartialModel::kCopy;
    } else if (arg[0] != '-' && trace.empty()) {
      trace = arg;
    } else {
      return false;
    }
  }
  return !trace.empty();
}

}  // namespace

int main(int argc, char** argv) {
  epdsim::BoardSettings settings = epdsim::BoardSettings::from_environment();
  settings.trace_path.clear();  // never write over the trace being read
  settings.fail_setup = false;
  std::string trace_path;
  if (!parse_arguments(argc, argv, trace_path, settings)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::ifstream trace(trace_path);
  if (!trace) {
    std::fprintf(stderr, "epd-replay: cannot read %s\n", trace_path.c_str());
    return 2;
  }
  epdsim::Board board(settings);
  const epdsim::ReplayResult result = epdsim::replay_trace(board, trace);
  if (!result.header_ok) {
    std::fprintf(stderr, "epd-replay: %s does not start with \"%s\"\n", trace_path.c_str(),
                 epdsim::kTraceHeader);
    return 2;
  }
  if (result.skipped_lines > 0) {
    std::fprintf(stderr, "epd-replay: %ld lines of %s are not trace lines; skipped\n",
                 result.skipped_lines, trace_path.c_str());
  }
  const bool clean = board.panel()->reports().empty();
  board.panel()->finish();
  return clean ? 0 : 1;
}

// epd-replay: runs a captured trace through the emulated panel and shows what the panel
// would have displayed and refused. The trace is read whole before anything is replayed or
// written, so a bad trace leaves no output behind.
#include <cerrno>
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
    "                  [--partial copy|keep] [--state FILE] [--lenient]\n"
    "Replays a trace written with EPD_TRACE or EPD_SIM_TRACE through the emulated panel.\n"
    "  --out DIR   a PNG of every displayed frame and DIR/index.html\n"
    "  --log FILE  the decoded command log\n"
    "  --vcd FILE  the line-level waveform\n"
    "  --preview   draw each frame on standard error\n"
    "  --partial copy|keep\n"
    "              after a partial refresh the controller copies the black memory into\n"
    "              the red one (copy, the default) or keeps the red memory as written\n"
    "              (keep); under keep, pixels of earlier windows may stay as ghosts\n"
    "  --state FILE  start on the panel this file holds and keep the panel there at the\n"
    "              end, as EPD_SIM_STATE does (no file: a blank panel)\n"
    "  --lenient   skip the lines that are not trace lines (each is named) instead of\n"
    "              refusing the trace\n"
    "  -h, --help  show this text\n"
    "Exit status: 0 when the panel made no report, 1 when it did, 2 for a bad trace or usage\n"
    "(nothing is written then), 3 when the traced program waited on the busy line of a\n"
    "sleeping panel, 4 when an output could not be written whole (each such file is named\n"
    "on standard error; a file already there is left as it was).\n";

constexpr int kStatusBadTrace = 2;
constexpr int kStatusOutputsIncomplete = 4;
constexpr std::size_t kBadLinesNamed = 10;  // with --lenient

struct Options {
  std::string trace;
  epdsim::BoardSettings settings;
  bool lenient = false;
  bool help = false;
};

// The arguments, or a sentence saying what is wrong with them.
std::string parse_arguments(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "-h" || arg == "--help") {
      o.help = true;
    } else if ((arg == "--out" || arg == "--log" || arg == "--vcd" || arg == "--partial" ||
                arg == "--state") &&
               !has_value) {
      return arg + " needs a value";
    } else if (arg == "--out") {
      o.settings.out_dir = argv[++i];
    } else if (arg == "--log") {
      o.settings.log_path = argv[++i];
    } else if (arg == "--vcd") {
      o.settings.vcd_path = argv[++i];
    } else if (arg == "--state") {
      o.settings.state_path = argv[++i];
    } else if (arg == "--partial") {
      const std::string model = argv[++i];
      if (model != "copy" && model != "keep") {
        return "--partial takes copy or keep, not '" + model + "'";
      }
      o.settings.partial =
          model == "keep" ? epdsim::PartialModel::kKeep : epdsim::PartialModel::kCopy;
    } else if (arg == "--preview") {
      o.settings.preview = true;
    } else if (arg == "--lenient") {
      o.lenient = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return "unknown option '" + arg + "'";
    } else if (!o.trace.empty()) {
      return "more than one trace: " + o.trace + ", " + arg;
    } else {
      o.trace = arg;
    }
  }
  return o.help || !o.trace.empty() ? "" : "no trace to replay";
}

void say_bad_line(const Options& o, const epdsim::BadLine& bad) {
  std::fprintf(stderr, "epd-replay: %s:%ld: %s%s\n", o.trace.c_str(), bad.number,
               bad.problem.c_str(), o.lenient ? "; skipped" : "");
}

void say_not_a_trace(const Options& o) {
  std::fprintf(stderr, "epd-replay: %s:1: not a trace: the first line must be \"%s\"\n",
               o.trace.c_str(), epdsim::kTraceHeader);
}

// Whether the replay writes files, which a bad trace must not leave behind.
bool writes_files(const Options& o) {
  return !o.settings.out_dir.empty() || !o.settings.log_path.empty() ||
         !o.settings.vcd_path.empty() || !o.settings.state_path.empty();
}

// Whether the trace may be replayed: its header, and no bad line unless lenient.
bool trace_is_good(const Options& o) {
  std::ifstream in(o.trace, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "epd-replay: cannot read %s: %s\n", o.trace.c_str(), std::strerror(errno));
    return false;
  }
  const epdsim::TraceCheck check = epdsim::check_trace(in, o.lenient ? kBadLinesNamed : 1);
  if (!check.header_ok) {
    say_not_a_trace(o);
    return false;
  }
  for (const epdsim::BadLine& bad : check.first_bad) {
    say_bad_line(o, bad);
  }
  if (o.lenient && check.bad_lines > static_cast<long>(check.first_bad.size())) {
    std::fprintf(stderr, "epd-replay: %s: %ld bad lines skipped in all\n", o.trace.c_str(),
                 check.bad_lines);
  }
  return o.lenient || check.bad_lines == 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  o.settings = epdsim::BoardSettings::from_environment();
  o.settings.trace_path.clear();  // never write over the trace being read
  o.settings.fail_setup = false;
  if (const std::string problem = parse_arguments(argc, argv, o); !problem.empty()) {
    std::fprintf(stderr, "epd-replay: %s (see --help)\n", problem.c_str());
    return kStatusBadTrace;
  }
  if (o.help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A replay that writes files reads the trace whole first; one that writes none stops at
  // the first bad line, having left nothing behind.
  const bool check_first = writes_files(o) || o.lenient;
  if (check_first && !trace_is_good(o)) {
    return kStatusBadTrace;
  }
  std::ifstream trace(o.trace, std::ios::binary);
  if (!trace) {
    std::fprintf(stderr, "epd-replay: cannot read %s: %s\n", o.trace.c_str(), std::strerror(errno));
    return kStatusBadTrace;
  }
  epdsim::Board board(o.settings);
  const epdsim::ReplayResult replayed = epdsim::replay_trace(
      board, trace, check_first ? epdsim::BadLines::kSkip : epdsim::BadLines::kStop);
  if (!replayed.header_ok || replayed.stopped_at) {
    if (!replayed.header_ok) {
      say_not_a_trace(o);
    } else {
      say_bad_line(o, *replayed.stopped_at);
    }
    return kStatusBadTrace;
  }
  const bool clean = board.panel()->reports().empty();
  board.panel()->finish();
  if (!board.outputs_complete()) {
    return kStatusOutputsIncomplete;
  }
  return clean ? 0 : 1;
}

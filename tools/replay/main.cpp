// epd-replay: runs a captured trace through the emulated panel and shows what the panel
// would have displayed and refused. The trace is read once, from a file, a pipe or
// standard input; the outputs are written aside and put in place only when the whole trace
// was good, so a bad trace leaves every earlier output as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "files/path_clash.h"
#include "files/printable.h"
#include "files/stop_signals.h"
#include "files/streams.h"
#include "sim/board.h"
#include "sim/panel.h"
#include "sim/replay.h"
#include "sim/run_paths.h"
#include "tools/replay/trace_file.h"

namespace {

// Turns the command line into settings, feeds the trace through an emulated board and makes an
// exit status of what happened. main() lays the options over the settings from the environment and
// hands them to Replay, whose run() refuses clashing paths, then opens the trace, then builds the
// board and replays. The checks after the replay go in a fixed order, from a stop signal through
// read errors and bad lines to the panel's reports, because an earlier cause can look like a later
// one. The usage text repeats the statuses and limits set below, so they change together.
constexpr const char* kUsage =
    "usage: epd-replay TRACE [--out DIR] [--log FILE] [--vcd FILE] [--preview]\n"
    "                  [--partial copy|keep] [--state FILE] [--lenient]\n"
    "Replays a trace written with EPD_TRACE or EPD_SIM_TRACE through the emulated panel.\n"
    "TRACE may be - (standard input), a pipe or a process substitution; it is read once.\n"
    "  --out DIR   a PNG of every displayed frame and DIR/index.html\n"
    "  --log FILE  the decoded command log (- for standard output)\n"
    "  --vcd FILE  the line-level waveform (- for standard output)\n"
    "  --preview   draw each frame on standard error\n"
    "  --partial copy|keep\n"
    "              after a partial refresh the controller copies the black memory into\n"
    "              the red one (copy, the default) or keeps the red memory as written\n"
    "              (keep); under keep, pixels of earlier windows may stay as ghosts\n"
    "  --state FILE  start on the panel this file holds and keep the panel there at the\n"
    "              end, as EPD_SIM_STATE does (no file: a blank panel)\n"
    "  --lenient   skip the lines that are not trace lines (the first ten are named, then\n"
    "              their count) instead of refusing the trace\n"
    "  -h, --help  show this text\n"
    "Exit status: 0 when the panel made no report, 1 when it did, 2 for a bad trace or usage\n"
    "(no output is put in place then), 3 when the traced program waited on the busy line of\n"
    "a sleeping panel, 4 when an output could not be made or written whole (each such file\n"
    "is named on standard error; a file already there is left as it was), 128 + N when\n"
    "signal N stopped it (the outputs hold the trace as far as it went).\n";

// Also the status for usage faults and clashing paths, not for bad traces alone.
constexpr int kStatusBadTrace = 2;
constexpr int kStatusOutputsIncomplete = 4;
constexpr long kBadLinesNamed = 10;  // with --lenient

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
    // The branch that refuses a missing value comes before those that read argv[++i], so they
    // cannot run past the end. With "t --out", i is 2 and argc is 3, so --out is refused.
    const bool has_value = i + 1 < argc;
    if (arg == "-h" || arg == "--help") {
      // Reading goes on after the help flag, so a fault later on the line is still reported
      // instead of the help text.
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
      const std::string name = argv[++i];
      const std::optional<epdsim::PartialModel> model = epdsim::partial_model_named(name);
      if (!model) {
        return "--partial takes " + epdsim::partial_model_names() + ", not '" +
               epdfile::printable(name) + "'";
      }
      o.settings.partial = *model;
    } else if (arg == "--preview") {
      o.settings.preview = true;
    } else if (arg == "--lenient") {
      o.lenient = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone - has size 1 and gets past this test, to be taken as the trace on standard input.
      return "unknown option '" + epdfile::printable(arg) + "'";
    } else if (!o.trace.empty()) {
      return "more than one trace: " + epdfile::printable(o.trace) + ", " + epdfile::printable(arg);
    } else {
      o.trace = arg;
    }
  }
  if (o.help) {
    return "";
  }
  if (o.trace.empty()) {
    return "no trace to replay";
  }
  // Tests the setting, not the argument, so a value that was there before parsing is held to the
  // same rule.
  if (epdfile::named_stream(o.settings.out_dir) >= 0) {
    return "--out takes a folder, and " + o.settings.out_dir + " is a stream";
  }
  return "";
}

class Replay {
 public:
  // name_ is made from o_.trace because the parameter has been moved from by then; this relies on
  // o_ being declared before name_.
  explicit Replay(Options options) : o_(std::move(options)), name_(epdfile::printable(o_.trace)) {}
  int run();

 private:
  int open_trace();
  bool paths_are_apart();
  void say(const std::string& text) const;
  void say_bad_line(const epdsim::BadLine& bad);
  int bad_trace(epdsim::Board& board, const std::string& why);

  Options o_;
  std::string name_;
  // run() hands this to a TraceFile, which closes it unless it is a standard stream, so Replay
  // does not close it.
  int fd_ = -1;
};

void Replay::say(const std::string& text) const {
  std::fprintf(stderr, "epd-replay: %s\n", text.c_str());
}

// The trace's descriptor, or -1 (said) when it is not something to read a trace from.
int Replay::open_trace() {
  const int fd = o_.trace == "-" ? STDIN_FILENO : ::open(o_.trace.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  // fstat runs only when the open worked, so errno belongs to whichever of the two failed.
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    say("cannot read " + name_ + ": " + std::strerror(errno));
    return -1;
  }
  // Opening a folder for reading succeeds, so the file type has to be asked for.
  if (S_ISDIR(st.st_mode)) {
    say(name_ + " is a folder, not a trace");
    ::close(fd);
    return -1;
  }
  return fd;
}

// An output on the trace, or two outputs on one file, would lose one of them.
bool Replay::paths_are_apart() {
  epdfile::RunPaths paths;
  paths.add("the trace " + name_, o_.trace, epdfile::PathUse::kRead);
  bool apart = true;
  epdsim::add_run_paths(o_.settings, true, paths,
                        [&](const epdsim::RunPath&, const std::string& sentence) {
                          // The first clash is printed; a further one only leaves the result
                          // false.
                          if (apart) {
                            std::fprintf(stderr, "epd-replay: %s\n", sentence.c_str());
                          }
                          apart = false;
                        });
  return apart;
}

void Replay::say_bad_line(const epdsim::BadLine& bad) {
  std::fprintf(stderr, "epd-replay: %s:%ld: %s%s\n", name_.c_str(), bad.number, bad.problem.c_str(),
               o_.lenient ? "; skipped" : "");
}

int Replay::bad_trace(epdsim::Board& board, const std::string& why) {
  board.discard_outputs();
  // An empty reason is for a bad line, which say_bad_line names with its own number; only the
  // discarding and the status are left to do.
  if (!why.empty()) {
    say(name_ + ":1: not a trace: " + why);
  }
  return kStatusBadTrace;
}

int Replay::run() {
  // Comes before the trace is opened and the board is built, so a clash is refused before either
  // exists.
  if (!paths_are_apart()) {
    return kStatusBadTrace;
  }
  fd_ = open_trace();
  if (fd_ < 0) {
    return kStatusBadTrace;
  }
  epdreplay::TraceFile trace(fd_);
  o_.settings.frames_at_end = true;
  epdsim::Board board(o_.settings);
  long heard = 0;
  const epdsim::ReplayResult replayed = epdsim::replay_trace(
      board, trace, o_.lenient ? epdsim::BadLines::kSkip : epdsim::BadLines::kStop,
      [&](const epdsim::BadLine& bad) {
        if (++heard <= kBadLinesNamed) {
          say_bad_line(bad);
        }
      });
  // Must come before the read check: a stop signal that interrupts TraceFile::read leaves EINTR as
  // its error, which would otherwise be reported as an unreadable trace and cost the outputs.
  board.stop_if_asked();
  // Asked before the header and the bad lines, since a failed read looks like the end of the
  // trace, and a file that shrank is read as zero bytes that make a bad line. The real cause is
  // named this way.
  if (const std::string problem = trace.problem(); !problem.empty()) {
    board.discard_outputs();
    say("cannot read " + name_ + ": " + problem);
    return kStatusBadTrace;
  }
  if (!replayed.header_ok) {
    return bad_trace(board,
                     replayed.header_after_bom
                         ? std::string("the header comes after a UTF-8 byte-order mark "
                                       "(EF BB BF); save the file without it")
                         : std::string("the first line must be \"") + epdsim::kTraceHeader + "\"");
  }
  if (replayed.stopped_at) {
    return bad_trace(board, "");
  }
  // One skipped line gives "1 bad line skipped, named above", three give "3 bad lines skipped,
  // each named above", and twelve give "12 bad lines skipped, the first 10 named above".
  if (replayed.skipped_lines > 0) {
    const long n = replayed.skipped_lines;
    say(name_ + ": " + std::to_string(n) + (n == 1 ? " bad line" : " bad lines") + " skipped" +
        (n <= kBadLinesNamed ? (n == 1 ? ", named above" : ", each named above")
                             : ", the first " + std::to_string(kBadLinesNamed) + " named above"));
  }
  // Taken before finish(), so the status rests on the reports as the trace left them.
  const bool clean = board.panel()->reports().empty();
  board.panel()->finish();
  // Outranks the reports: a run with both a report and an incomplete output exits with 4, not 1.
  if (!board.outputs_complete()) {
    return kStatusOutputsIncomplete;
  }
  return clean ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to precede any open(), which hands out the lowest free number: with standard error closed,
  // a file could become descriptor 2 and receive the messages.
  epdfile::open_closed_standard_streams();
  epdfile::catch_stop_signals(epdfile::OnStop::kFinishRun);
  Options o;
  // Read before the arguments, so an option given on the command line replaces the environment's
  // value.
  o.settings = epdsim::BoardSettings::from_environment();
  o.settings.trace_path.clear();  // the trace is the input here
  o.settings.fail_setup = false;
  if (const std::string problem = parse_arguments(argc, argv, o); !problem.empty()) {
    std::fprintf(stderr, "epd-replay: %s (see --help)\n", problem.c_str());
    return kStatusBadTrace;
  }
  if (o.help) {
    std::fputs(kUsage, stdout);
    // fputs may only have filled a buffer, so the status waits for the outcome of the write.
    return epdfile::standard_output_written("epd-replay") ? 0 : 1;
  }
  return Replay(std::move(o)).run();
}

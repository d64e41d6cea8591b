// The trace reader fuzzed: arbitrary text read line by line and replayed through a board
// with the panel model on its lines (no outputs: a wait on a sleeping panel is a report, not
// the end of the process). Beyond what the sanitizers and libFuzzer's memory limit catch:
//   - every line after the first is replayed, counted as skipped, or is a comment or blank;
//   - the outcome is one of epd-replay's: 2 for a trace without its header, else 1 when the
//     panel made a report and 0 when it made none;
//   - the reader, which takes the usual lines by a short way where they lie in its block,
//     one at a time or in runs, reads every line as the general way reads it alone.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include "sim/board.h"
#include "sim/panel.h"
#include "sim/replay.h"
#include "trace/reader.h"

namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "trace fuzzer: %s\n", what);
  std::abort();
}

// Lines after the first that are comments or blank, which the replay passes over.
long quiet_lines(std::string_view text) {
  long quiet = 0;
  bool first = true;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (!first && (start == std::string_view::npos || line[start] == '#')) {
      ++quiet;
    }
    first = false;
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return quiet;
}

long lines_after_the_first(std::string_view text) {
  long lines = 0;
  for (std::size_t at = 0; at < text.size(); ++lines) {
    const std::size_t end = text.find('\n', at);
    at = end == std::string_view::npos ? text.size() : end + 1;
  }
  return lines > 0 ? lines - 1 : 0;
}

// The next line as the reader gives it: one at a time with next(), or, as a replay reads
// them, the usual lines in runs with next() between. Null at the end.
class LineByLine {
 public:
  LineByLine(epdtrace::TraceReader& reader, bool in_runs) : reader_(reader), in_runs_(in_runs) {}

  const epdtrace::TraceLine* next() {
    for (;;) {
      if (at_ < run_.size()) {
        from_run_.kind = epdtrace::TraceLine::Kind::kEvent;
        from_run_.event = run_[at_++];
        return &from_run_;
      }
      if (in_runs_ && !line_due_) {
        run_ = reader_.next_usual();
        at_ = 0;
        line_due_ = run_.size() < epdtrace::TraceReader::kUsualRun;  // then next() reads one
        continue;
      }
      line_due_ = false;
      return reader_.next();
    }
  }

 private:
  epdtrace::TraceReader& reader_;
  bool in_runs_;
  std::span<const epdtrace::Event> run_;
  std::size_t at_ = 0;
  bool line_due_ = false;
  epdtrace::TraceLine from_run_;
};

// Up to the first line too long to be a trace line, which the reader passes over its own way.
void check_lines_read_as_alone(const std::string& text, bool in_runs) {
  std::istringstream in(text);
  epdtrace::TraceReader reader(in);
  if (!reader.header_ok()) {
    return;
  }
  LineByLine lines(reader, in_runs);
  using Kind = epdtrace::TraceLine::Kind;
  std::uint64_t last = 0;
  std::string_view rest = std::string_view(text).substr(std::min(text.size(), text.find('\n') + 1));
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.size() > 2 * epdtrace::kMaxTraceLine) {
      return;
    }
    epdtrace::TraceLine alone = epdtrace::read_trace_line(line);
    if (alone.kind == Kind::kBlank) {
      continue;
    }
    if (alone.kind == Kind::kEvent && alone.event.time_ns < last) {
      alone.kind = Kind::kBad;  // times never go back
    } else if (alone.kind == Kind::kEvent) {
      last = alone.event.time_ns;
    }
    const epdtrace::TraceLine* read = lines.next();
    if (!read || read->kind != alone.kind ||
        (alone.kind == Kind::kEvent && !(read->event == alone.event))) {
      fail("a line read in the reader's block differs from the line read alone");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  epdsim::BoardSettings bare;
  bare.panel = false;
  epdsim::Board board(bare);
  epdsim::Panel panel(board, {});
  board.attach(&panel);

  std::istringstream trace(text);
  const epdsim::ReplayResult result = epdsim::replay_trace(board, trace);
  panel.finish();

  if (!result.header_ok && (result.events != 0 || result.skipped_lines != 0)) {
    fail("a trace without its header was replayed");
  }
  if (result.header_ok &&
      result.events + result.skipped_lines + quiet_lines(text) != lines_after_the_first(text)) {
    fail("a line was neither replayed, skipped nor a comment");
  }
  // Every line read as an event is written back as a line that reads as the same event.
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    const epdtrace::TraceLine line = epdtrace::read_trace_line(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.kind != epdtrace::TraceLine::Kind::kEvent) {
      continue;
    }
    char written[epdtrace::kMaxTraceLine + 1];
    const std::size_t n = epdtrace::format_trace_line(line.event, written);
    if (epdtrace::parse_trace_line(std::string_view(written, n)) != line.event) {
      fail("an event does not read back as itself");
    }
  }
  check_lines_read_as_alone(text, false);
  check_lines_read_as_alone(text, true);
  const int status = !result.header_ok ? 2 : panel.reports().empty() ? 0 : 1;
  if (status == 2 && text.starts_with(std::string(epdsim::kTraceHeader) + "\n")) {
    fail("a trace that starts with its header was taken as one without");
  }
  return 0;
}

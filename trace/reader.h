// Reading a trace back, strictly and with bounded memory: the header first, then one line
// at a time, each field in its exact form and range, times never going back.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "trace/event.h"

namespace epdtrace {

// What one line of a trace holds.
struct TraceLine {
  enum class Kind { kEvent, kBlank, kBad };  // kBlank: empty or a comment
  Kind kind = Kind::kBlank;
  Event event;
  std::string problem;  // kBad: what is wrong with it, in one sentence
};

// One line without its end; a trailing carriage return is allowed.
TraceLine read_trace_line(std::string_view line);

// The event of one line, or nothing for a line that is not one.
std::optional<Event> parse_trace_line(std::string_view line);

class TraceReader {
 public:
  // Reads the header line at once.
  explicit TraceReader(std::istream& in);

  // Whether the trace starts with kTraceHeader.
  bool header_ok() const { return header_ok_; }
  // The next line (blank lines and comments passed over), or nothing at the end. A line
  // longer than any trace line is bad and is read no further than that.
  std::optional<TraceLine> next();
  // The number of the line that next() returned last, from 1 for the header.
  long line_number() const { return line_number_; }

 private:
  // The next line into buffer_; false at the end. `too_long` when it did not fit.
  bool read_line(std::string_view& line, bool& too_long);

  std::istream& in_;
  bool header_ok_ = false;
  long line_number_ = 0;
  std::uint64_t last_time_ = 0;
  char buffer_[2 * kMaxTraceLine];
};

}  // namespace epdtrace

// Reading a trace back, strictly and with bounded memory: the header first, then one line
// at a time, each field in its exact form and range, times never going back.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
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
  // Reads the header line at once. The stream is read in large blocks and each line parsed
  // where it lies: memory stays the same whatever the trace holds.
  explicit TraceReader(std::istream& in);

  // Whether the trace starts with kTraceHeader.
  bool header_ok() const { return header_ok_; }
  // The next line (blank lines and comments passed over), or nullptr at the end; it stays
  // good until the next call. A line longer than any trace line is bad and is read no
  // further than that.
  const TraceLine* next();
  // The number of the line that next() returned last, from 1 for the header.
  long line_number() const { return line_number_; }

 private:
  // The next line, without its newline; false at the end. `too_long` for a line longer
  // than any trace line, which is passed over and not kept.
  bool read_line(std::string_view& line, bool& too_long);
  // More of the stream after what is left unread; false when there is no more.
  bool refill();
  void skip_to_next_line();

  static constexpr std::size_t kBlockBytes = 1 << 18;
  static constexpr std::size_t kLongestLine = 2 * kMaxTraceLine;  // comments and spaces too

  std::istream& in_;
  std::unique_ptr<char[]> block_ = std::make_unique<char[]>(kBlockBytes);
  std::size_t begin_ = 0;  // the unread part of the block
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool header_ok_ = false;
  long line_number_ = 0;
  std::uint64_t last_time_ = 0;
  TraceLine line_;
};

}  // namespace epdtrace

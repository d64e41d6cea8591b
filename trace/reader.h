// Reading a trace back, strictly and with bounded memory: the header first, then one line
// at a time, each field in its exact form and range, times never going back.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <span>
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

// Where a trace's bytes come from: a stream, or a descriptor that a program reads itself.
class TraceSource {
 public:
  virtual ~TraceSource() = default;
  // Up to `size` bytes into `into`; 0 at the end of the trace (or when it cannot be read).
  virtual std::size_t read(char* into, std::size_t size) = 0;
  // The trace's bytes from `position` on, as many as the source holds in memory at once
  // (a file mapped a part at a time), for the reader to parse where they lie; the view
  // stays good until the next call, and the one before stays good when this one is empty.
  // Empty at the end, and always for a source that holds none: a source that gives an
  // empty view at position 0 is read with read().
  virtual std::string_view view_from(std::uint64_t /*position*/) { return {}; }
};

// The digits of a time before its last eight, as they lie at the start of its line (a word
// of text, masked to their number), and their value.
struct TimeHead {
  std::uint64_t text = 0;
  std::uint64_t value = 0;
};

class TraceReader {
 public:
  // Reads the header line at once. The trace is read in large blocks, or taken from the
  // source's views, and each line parsed where it lies: memory stays the same whatever the
  // trace holds.
  explicit TraceReader(TraceSource& source);
  explicit TraceReader(std::istream& in);
  ~TraceReader();
  TraceReader(const TraceReader&) = delete;
  TraceReader& operator=(const TraceReader&) = delete;

  // Whether the trace starts with kTraceHeader.
  bool header_ok() const { return header_ok_; }
  // Whether the header comes after a UTF-8 byte-order mark, which a trace never has.
  bool header_after_bom() const { return header_after_bom_; }
  // The next line (blank lines and comments passed over), or nullptr at the end; it stays
  // good until the next call. A line longer than any trace line is bad and is read no
  // further than that.
  const TraceLine* next();
  // The events of the usual lines from here on, at most kUsualRun of them, read in one go
  // as next() would read them one by one; empty when next() must read the next line. They
  // stay good until the next call, and line_number() is the last one's.
  std::span<const Event> next_usual();
  static constexpr std::size_t kUsualRun = 256;
  // The number of the line that next() returned last, from 1 for the header.
  long line_number() const { return line_number_; }

 private:
  // The next line, without its newline; false at the end. `too_long` for a line longer
  // than any trace line, which is passed over and not kept.
  bool read_line(std::string_view& line, bool& too_long);
  void read_header();
  // Up to `most` usual lines into `into`; how many.
  std::size_t read_usual(Event* into, std::size_t most);
  // The next line's time most likely has `digits` digits, from 8 to 16.
  void expect_time_digits(std::size_t digits);
  // The source's view from the start, or else a block to read into.
  void start();
  // More of the trace after what is left unread; false when there is no more.
  bool refill();
  void skip_to_next_line();

  static constexpr std::size_t kBlockBytes = 1 << 18;
  static constexpr std::size_t kLongestLine = 2 * kMaxTraceLine;  // comments and spaces too

  std::unique_ptr<TraceSource> own_source_;  // a stream's
  TraceSource& source_;
  std::unique_ptr<char[]> block_;    // what read() gave, unless the source has a view
  const char* data_ = nullptr;       // the block, or the source's view
  std::uint64_t data_position_ = 0;  // in the trace, of data_[0]: for a view
  std::size_t begin_ = 0;            // the unread part of the data
  std::size_t end_ = 0;
  bool at_end_ = false;
  bool header_ok_ = false;
  bool header_after_bom_ = false;
  long line_number_ = 0;
  std::uint64_t last_time_ = 0;
  std::size_t time_digits_ = 0;  // of the last time read, when its line had the usual form
  std::uint64_t head_mask_ = 0;  // the bytes of a line's first word that hold the time's head
  TimeHead time_head_;
  TraceLine line_;
  std::array<Event, kUsualRun> usual_;
};

}  // namespace epdtrace

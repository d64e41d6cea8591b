// Writing a trace file: the header line, then one line per board call. The emulated board
// and the real-board backends write their traces through it, and through the one safe file
// writer: the trace is put in place when the writer is committed or destroyed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files/output_file.h"
#include "text/digits.h"
#include "trace/event.h"

namespace epdtrace {

// The variable that names a trace file, for every board.
inline constexpr const char* kTraceVariable = "EPD_TRACE";

// How a trace's times are written: as the events carry them (the emulated board's virtual
// clock starts at 0 with its set-up), or counted from the first event (a real board's
// monotonic clock, from the program's set-up call).
enum class Times { kAsTheyAre, kFromFirstEvent };

class TraceWriter {
 public:
  // A writer on `path`, its header written; nullptr, with one line on standard error that
  // starts with `who`, when the file cannot be made.
  static std::unique_ptr<TraceWriter> open(const std::string& path, const char* who,
                                           Times times = Times::kAsTheyAre);
  TraceWriter(std::unique_ptr<epdfile::OutputFile> file, const char* who,
              Times times = Times::kAsTheyAre);
  ~TraceWriter();  // commits
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // The event's line; counted pauses have none and are passed over. The first failure to
  // write is said once on standard error; nothing more is written after it.
  void write(const Event& event);
  // One spi line per byte of a transfer that began at `time_ns`: `sent` before it,
  // `received` after.
  void write_transfer(std::uint64_t time_ns, int channel, const unsigned char* sent,
                      const unsigned char* received, int len);
  // Puts the trace in place; false (and said) when it could not be written whole.
  bool commit();
  // Gives the trace up: nothing is put in place, an old trace stays as it was.
  void discard() { committed_ = true; }
  bool ok() const { return file_->ok(); }
  const std::string& path() const { return file_->path(); }
  const std::string& error() const { return file_->error(); }

 private:
  void say_failure();
  void flush();

  std::unique_ptr<epdfile::OutputFile> file_;
  // Lines are formatted here and go to the file in blocks.
  static constexpr std::size_t kBlockBytes = epdfile::kWriteBlockBytes;
  std::unique_ptr<char[]> block_ = std::make_unique<char[]>(kBlockBytes);
  std::size_t used_ = 0;
  epdtext::RisingDecimal time_;
  const char* who_;
  Times times_;
  std::optional<std::uint64_t> origin_ns_;
  bool said_ = false;
  bool committed_ = false;
};

}  // namespace epdtrace

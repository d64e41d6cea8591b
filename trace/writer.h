// Writing a trace file: the header line, then one line per board call. The emulated board
// and the real-board backends write their traces through it.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "trace/event.h"

namespace epdtrace {

class TraceWriter {
 public:
  // A writer on a new file at `path`, its header written; nullptr, with one line on
  // standard error that starts with `who`, when the file cannot be made.
  static std::unique_ptr<TraceWriter> open(const std::string& path, const char* who);
  explicit TraceWriter(std::FILE* file);  // takes the file over and writes the header
  ~TraceWriter();
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // The event's line; counted pauses have none and are passed over.
  void write(const Event& event);

 private:
  std::FILE* file_;
};

}  // namespace epdtrace

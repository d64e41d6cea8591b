// Writing a trace file: the header line, then one line per board call. The emulated board
// and the real-board backends write their traces through it, and through the one safe file
// writer: the trace is put in place when the writer is committed or destroyed.
#pragma once

#include <memory>
#include <string>

#include "files/output_file.h"
#include "trace/event.h"

namespace epdtrace {

class TraceWriter {
 public:
  // A writer on `path`, its header written; nullptr, with one line on standard error that
  // starts with `who`, when the file cannot be made.
  static std::unique_ptr<TraceWriter> open(const std::string& path, const char* who);
  TraceWriter(std::unique_ptr<epdfile::OutputFile> file, const char* who);
  ~TraceWriter();  // commits
  TraceWriter(const TraceWriter&) = delete;
  TraceWriter& operator=(const TraceWriter&) = delete;

  // The event's line; counted pauses have none and are passed over. The first failure to
  // write is said once on standard error; nothing more is written after it.
  void write(const Event& event);
  // Puts the trace in place; false (and said) when it could not be written whole.
  bool commit();
  bool ok() const { return file_->ok(); }
  const std::string& path() const { return file_->path(); }
  const std::string& error() const { return file_->error(); }

 private:
  void say_failure();

  std::unique_ptr<epdfile::OutputFile> file_;
  const char* who_;
  bool said_ = false;
  bool committed_ = false;
};

}  // namespace epdtrace

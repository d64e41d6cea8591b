/*
 * Turns board events into lines of text, gathered in one memory block and handed to the output
 * file in blocks. The constructor writes the header ahead of them. Destruction commits what is
 * pending, so giving a trace up takes discard() first.
 */
#include "trace/writer.h"

#include <cstdio>

#include "files/printable.h"

namespace epdtrace {

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, const char* who,
                                               Times times) {
  auto file = epdfile::open_run_output(path, who);
  if (!file->ok()) {
    std::fprintf(stderr, "%s: cannot write the trace to %s: %s\n", who,
                 epdfile::printable(path).c_str(), file->error().c_str());
    return nullptr;
  }
  return std::make_unique<TraceWriter>(std::move(file), who, times);
}

// Only the pointer `who` is kept, so its text must outlive the writer.
TraceWriter::TraceWriter(std::unique_ptr<epdfile::OutputFile> file, const char* who, Times times)
    : file_(std::move(file)), who_(who), times_(times) {
  file_->write(kTraceHeader);
  file_->write("\n");
}

TraceWriter::~TraceWriter() {
  commit();
}

void TraceWriter::say_failure() {
  if (!said_ && !file_->ok()) {
    said_ = true;
    std::fprintf(stderr, "%s: cannot write the trace to %s: %s\n", who_, file_->path().c_str(),
                 file_->error().c_str());
  }
}

void TraceWriter::write(const Event& event) {
  if (event.call == Call::kCountedPause) {
    return;
  }
  if (times_ == Times::kFromFirstEvent && !origin_ns_) {
    origin_ns_ = event.time_ns;
  }
  std::uint64_t time_ns = event.time_ns;
  if (origin_ns_) {
    // An event before the origin gets 0, as the unsigned difference would wrap: with origin 500,
    // 700 becomes 200 and 450 becomes 0.
    time_ns = time_ns > *origin_ns_ ? time_ns - *origin_ns_ : 0;
  }
  // Leaves room for the longest line and its newline, since lines are formatted straight into the
  // block.
  if (kBlockBytes - used_ < kMaxTraceLine + 1) {
    flush();
  }
  char* line = block_.get() + used_;
  char* end = put_trace_call(event, time_.put(line, time_ns));
  *end++ = '\n';
  used_ += static_cast<std::size_t>(end - line);
}

void TraceWriter::flush() {
  file_->write(block_.get(), used_);
  used_ = 0;
  say_failure();
}

void TraceWriter::write_transfer(std::uint64_t time_ns, int channel, const unsigned char* sent,
                                 const unsigned char* received, int len) {
  for (int i = 0; i < len; ++i) {
    write({time_ns, Call::kSpi, channel, sent[i], received[i]});
  }
}

bool TraceWriter::commit() {
  // After commit() or discard(), the destructor's call writes nothing more.
  if (!committed_) {
    committed_ = true;
    flush();
    file_->commit();
    say_failure();
  }
  return file_->ok();
}

}  // namespace epdtrace

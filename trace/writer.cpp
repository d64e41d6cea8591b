#include "trace/writer.h"

#include <cstdio>

namespace epdtrace {

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, const char* who,
                                               Times times) {
  auto file = std::make_unique<epdfile::OutputFile>(path);
  if (!file->ok()) {
    std::fprintf(stderr, "%s: cannot write the trace to %s: %s\n", who, path.c_str(),
                 file->error().c_str());
    return nullptr;
  }
  return std::make_unique<TraceWriter>(std::move(file), who, times);
}

TraceWriter::TraceWriter(std::unique_ptr<epdfile::OutputFile> file, const char* who, Times times)
    : out_(std::move(file)), who_(who), times_(times) {
  out_.write(kTraceHeader);
  out_.write("\n");
}

TraceWriter::~TraceWriter() {
  commit();
}

void TraceWriter::say_failure() {
  if (!said_ && out_.failed()) {
    said_ = true;
    std::fprintf(stderr, "%s: cannot write the trace to %s: %s\n", who_, out_.path().c_str(),
                 out_.error().c_str());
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
    time_ns = time_ns > *origin_ns_ ? time_ns - *origin_ns_ : 0;
  }
  char* line = out_.room(kMaxTraceLine + 1);
  char* end = put_trace_call(event, time_.put(line, time_ns));
  *end++ = '\n';
  out_.filled_to(end);
  if (out_.failed()) [[unlikely]] {
    say_failure();
  }
}

void TraceWriter::write_transfer(std::uint64_t time_ns, int channel, const unsigned char* sent,
                                 const unsigned char* received, int len) {
  for (int i = 0; i < len; ++i) {
    write({time_ns, Call::kSpi, channel, sent[i], received[i]});
  }
}

bool TraceWriter::commit() {
  if (!committed_) {
    committed_ = true;
    out_.commit();
    say_failure();
  }
  return ok();
}

}  // namespace epdtrace

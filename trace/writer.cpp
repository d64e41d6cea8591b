#include "trace/writer.h"

#include <cerrno>
#include <cstring>

namespace epdtrace {

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, const char* who,
                                               Times times) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    std::fprintf(stderr, "%s: cannot write the trace to %s: %s\n", who, path.c_str(),
                 std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<TraceWriter>(file, times);
}

TraceWriter::TraceWriter(std::FILE* file, Times times) : file_(file), times_(times) {
  std::fprintf(file_, "%s\n", kTraceHeader);
}

TraceWriter::~TraceWriter() {
  std::fclose(file_);
}

void TraceWriter::write(const Event& event) {
  if (event.call == Call::kCountedPause) {
    return;
  }
  if (times_ == Times::kFromFirstEvent && !origin_ns_) {
    origin_ns_ = event.time_ns;
  }
  Event written = event;
  if (origin_ns_) {
    written.time_ns = event.time_ns > *origin_ns_ ? event.time_ns - *origin_ns_ : 0;
  }
  char line[kMaxTraceLine + 1];
  std::size_t n = format_trace_line(written, line);
  line[n++] = '\n';
  std::fwrite(line, 1, n, file_);
}

void TraceWriter::write_transfer(std::uint64_t time_ns, int channel, const unsigned char* sent,
                                 const unsigned char* received, int len) {
  for (int i = 0; i < len; ++i) {
    write({time_ns, Call::kSpi, channel, sent[i], received[i]});
  }
}

}  // namespace epdtrace

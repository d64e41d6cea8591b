#include "trace/writer.h"

#include <cerrno>
#include <cstring>

namespace epdtrace {

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, const char* who) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    std::fprintf(stderr, "%s: cannot write the trace to %s: %s\n", who, path.c_str(),
                 std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<TraceWriter>(file);
}

TraceWriter::TraceWriter(std::FILE* file) : file_(file) {
  std::fprintf(file_, "%s\n", kTraceHeader);
}

TraceWriter::~TraceWriter() {
  std::fclose(file_);
}

void TraceWriter::write(const Event& event) {
  if (event.call == Call::kCountedPause) {
    return;
  }
  char line[kMaxTraceLine + 1];
  std::size_t n = format_trace_line(event, line);
  line[n++] = '\n';
  std::fwrite(line, 1, n, file_);
}

}  // namespace epdtrace

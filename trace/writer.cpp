#include "trace/writer.h"

#include <cstdio>

namespace epdtrace {

std::unique_ptr<TraceWriter> TraceWriter::open(const std::string& path, const char* who) {
  auto file = std::make_unique<epdfile::OutputFile>(path);
  if (!file->ok()) {
    std::fprintf(stderr, "%s: cannot write the trace to %s: %s\n", who, path.c_str(),
                 file->error().c_str());
    return nullptr;
  }
  return std::make_unique<TraceWriter>(std::move(file), who);
}

TraceWriter::TraceWriter(std::unique_ptr<epdfile::OutputFile> file, const char* who)
    : file_(std::move(file)), who_(who) {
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
  char line[kMaxTraceLine + 1];
  std::size_t n = format_trace_line(event, line);
  line[n++] = '\n';
  file_->write(line, n);
  say_failure();
}

bool TraceWriter::commit() {
  if (!committed_) {
    committed_ = true;
    file_->commit();
    say_failure();
  }
  return file_->ok();
}

}  // namespace epdtrace

// The trace's descriptor as epd-replay reads it, from where it stands. A regular file is
// mapped a window at a time and parsed where it lies, with no copy; a pipe or a terminal
// is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "trace/reader.h"

namespace epdreplay {

class TraceFile final : public epdtrace::TraceSource {
 public:
  // Large enough that remapping costs nothing beside parsing, small enough that the pages
  // mapped at once stay a small part of the replay's memory.
  static constexpr std::size_t kWindowBytes = std::size_t{2} << 20;

  // Takes the descriptor; standard input stays open. `window_bytes` is rounded up to
  // pages, two at least.
  explicit TraceFile(int fd, std::size_t window_bytes = kWindowBytes);
  ~TraceFile() override;
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // A stop signal ends a wait for more.
  std::size_t read(char* into, std::size_t size) override;
  std::string_view view_from(std::uint64_t position) override;

  // What went wrong in reading, or "" while nothing has.
  std::string problem() const;

 private:
  void unmap();

  int fd_;
  std::size_t window_limit_;
  int error_ = 0;
  bool mappable_ = false;
  std::uint64_t origin_ = 0;  // the file's offset where the trace starts
  char* window_ = nullptr;
  std::size_t window_bytes_ = 0;
};

}  // namespace epdreplay

#include "sim/outputs/command_log.h"

#include <cerrno>
#include <cstring>

#include "sim/outputs/summary.h"

namespace epdsim {

std::unique_ptr<CommandLog> CommandLog::open(const std::string& path, std::string frames_page) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (!file) {
    std::fprintf(stderr, "epd-sim: cannot write the command log to %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return nullptr;
  }
  return std::make_unique<CommandLog>(file, std::move(frames_page));
}

CommandLog::CommandLog(std::FILE* file, std::string frames_page)
    : LogLines(!frames_page.empty()), file_(file), frames_page_(std::move(frames_page)) {
  std::fprintf(file_, "# epd-sim command log: virtual time in seconds, then what the panel got\n");
}

CommandLog::~CommandLog() {
  std::fclose(file_);
}

void CommandLog::line(std::uint64_t time_ns, const std::string& text) {
  const std::string out = stamped(time_ns, text) + "\n";
  std::fwrite(out.data(), 1, out.size(), file_);
}

void CommandLog::finished(const RunCounts& counts, std::uint64_t time_ns) {
  line(time_ns, "end: " + summary_line(counts, frames_page_));
  std::fflush(file_);
}

}  // namespace epdsim

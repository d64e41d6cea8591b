// The decoded command log: one line per command with its name and data, memory writes
// summarised, every refresh, reset and report, each stamped with virtual time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "sim/outputs/log_lines.h"

namespace epdsim {

class CommandLog final : public LogLines {
 public:
  // nullptr (and a line on standard error) when the file cannot be written. A refresh line
  // names its frame's file when `frames_page` (the frames folder's page) is not empty.
  static std::unique_ptr<CommandLog> open(const std::string& path, std::string frames_page);
  CommandLog(std::FILE* file, std::string frames_page);  // takes the file over
  ~CommandLog() override;
  CommandLog(const CommandLog&) = delete;
  CommandLog& operator=(const CommandLog&) = delete;

  void finished(const RunCounts& counts, std::uint64_t time_ns) override;

 private:
  void line(std::uint64_t time_ns, const std::string& text) override;

  std::FILE* file_;
  std::string frames_page_;
};

}  // namespace epdsim

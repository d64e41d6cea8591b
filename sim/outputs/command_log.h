// The decoded command log: one line per command with its name and data, memory writes
// summarised, every refresh, reset and report, each stamped with virtual time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "files/output_file.h"
#include "sim/outputs/failed_outputs.h"
#include "sim/outputs/log_lines.h"

namespace epdsim {

class FrameFolder;

class CommandLog final : public LogLines {
 public:
  // nullptr (and a line on standard error) when the file cannot be written. A refresh line
  // names its frame's file when there is a frames `folder`.
  static std::unique_ptr<CommandLog> open(const std::string& path, const FrameFolder* folder,
                                          bool frames_wanted, FailedOutputs& failed);
  CommandLog(std::unique_ptr<epdfile::OutputFile> file, const FrameFolder* folder,
             bool frames_wanted, FailedOutputs& failed);

  void finished(const RunCounts& counts, std::uint64_t time_ns) override;

 private:
  void line(std::uint64_t time_ns, const std::string& text) override;
  void check();

  std::unique_ptr<epdfile::OutputFile> file_;
  const FrameFolder* folder_;
  bool frames_wanted_;
  FailedOutputs& failed_;
};

}  // namespace epdsim

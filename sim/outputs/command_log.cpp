/*
 * Keeps the command log as an output file: each line is written and then checked, so that a failed
 * write is passed on to FailedOutputs. finished() has to come last, since it adds the closing
 * summary and commits the file.
 */
#include "sim/outputs/command_log.h"

#include "sim/outputs/summary.h"

namespace epdsim {

std::unique_ptr<CommandLog> CommandLog::open(const std::string& path, const FrameFolder* folder,
                                             bool frames_wanted, FailedOutputs& failed) {
  auto file = failed.open(path);
  if (!file) {
    return nullptr;
  }
  return std::make_unique<CommandLog>(std::move(file), folder, frames_wanted, failed);
}

// folder may be null; finished() uses it again, so it must live until then.
CommandLog::CommandLog(std::unique_ptr<epdfile::OutputFile> file, const FrameFolder* folder,
                       bool frames_wanted, FailedOutputs& failed)
    : LogLines(folder != nullptr),
      file_(std::move(file)),
      folder_(folder),
      frames_wanted_(frames_wanted),
      failed_(failed) {
  file_->write(
      "# epd-sim command log: virtual time in seconds, then what the panel got; rows and byte\n"
      "# columns are those of the panel's memories (memory row r is landscape x r)\n");
}

void CommandLog::check() {
  if (!file_->ok()) {
    failed_.failed(file_->path(), file_->error());
    failed_.incomplete(file_->path());
  }
}

void CommandLog::line(std::uint64_t time_ns, const std::string& text) {
  file_->write(stamped(time_ns, text));
  file_->write("\n");
  check();
}

void CommandLog::finished(const RunCounts& counts, std::uint64_t time_ns) {
  line(time_ns, "end: " + summary_line(counts, folder_, frames_wanted_, failed_.incomplete()));
  file_->commit();
  // Checked once more, since the commit comes after the check that line() made.
  check();
}

}  // namespace epdsim

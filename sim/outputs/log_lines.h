// The command log's lines, one per event, for whoever writes them down: the command log
// file, and the frames page, which shows each refresh's lines beside its frame.
#pragma once

#include <cstdint>
#include <string>

#include "sim/observer.h"

namespace epdsim {

class LogLines : public PanelObserver {
 public:
  // A refresh line names its frame's file when `frames_kept`.
  explicit LogLines(bool frames_kept) : frames_kept_(frames_kept) {}

  void reset_changed(bool held, std::uint64_t time_ns) override;
  void command_applied(const CommandRecord& command) override;
  void memory_written(const MemoryWrite& write) override;
  void refreshed(const Refresh& refresh, const Frame* frame) override;
  void reported(const Report& report) override;
  void report_repeated(const Report& report) override;

 protected:
  // One line of the log, stamped with virtual time.
  virtual void line(std::uint64_t time_ns, const std::string& text) = 0;

 private:
  bool frames_kept_;
};

// A log line as the command log writes it: the time in seconds, two spaces, the text.
std::string stamped(std::uint64_t time_ns, const std::string& text);

}  // namespace epdsim

// The frames folder: one PNG for every displayed frame (and an overlay of the ghosts a
// partial refresh left), and index.html, the page that shows them all in order with the
// command-log lines of each refresh beside its frame.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/outputs/frames_page.h"
#include "sim/outputs/log_lines.h"

namespace epdsim {

class FrameFolder final : public LogLines {
 public:
  // Creates the folder and removes the frames an earlier run left there; nullptr (and a
  // line on standard error) when the folder cannot be made.
  static std::unique_ptr<FrameFolder> open(const std::string& dir);
  explicit FrameFolder(std::string dir) : LogLines(true), dir_(std::move(dir)) {}

  void write_index() const;
  std::string index_path() const { return dir_ + "/index.html"; }
  const std::string& dir() const { return dir_; }

  void refreshed(const Refresh& refresh, const Frame* frame) override;
  void reported(const Report& report) override;
  void finished(const RunCounts&, std::uint64_t) override { write_index(); }

 private:
  void line(std::uint64_t time_ns, const std::string& text) override;
  void add(const Frame& frame);

  std::string dir_;
  std::vector<PageEntry> entries_;
  std::vector<std::string> pending_lines_;  // since the last frame
  std::vector<std::string>* lines_ = &pending_lines_;
};

}  // namespace epdsim

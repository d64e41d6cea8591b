// The frames folder: one PNG for every displayed frame (and an overlay of the ghosts a
// partial refresh left), and index.html, the page that shows them all in order with the
// command-log lines of each refresh beside its frame.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/outputs/failed_outputs.h"
#include "sim/outputs/frames_page.h"
#include "sim/outputs/log_lines.h"

namespace epdsim {

class FrameFolder final : public LogLines {
 public:
  // Creates the folder and removes the frames an earlier run left there; nullptr (and a
  // line on standard error) when the folder cannot be made.
  static std::unique_ptr<FrameFolder> open(const std::string& dir, FailedOutputs& failed);
  FrameFolder(std::string dir, FailedOutputs& failed)
      : LogLines(true), dir_(std::move(dir)), failed_(failed) {}

  // Rewrites the page whole; it lists only the frames whose files were written.
  void write_index();
  // How often, at most, the page is rewritten during a run.
  static constexpr std::chrono::seconds kPageInterval{1};
  std::string index_path() const { return dir_ + "/index.html"; }
  const std::string& dir() const { return dir_; }
  // Whether the page has been written at least once.
  bool page_written() const { return page_written_; }

  void refreshed(const Refresh& refresh, const Frame* frame) override;
  void reported(const Report& report) override;
  void finished(const RunCounts&, std::uint64_t) override;

 private:
  void line(std::uint64_t time_ns, const std::string& text) override;
  void add(const Frame& frame);
  void keep_page_current();
  // Writes a file of the folder whole, or says why not.
  using Encode = std::function<std::vector<std::uint8_t>()>;
  bool write(const std::string& file, const Encode& encode);
  std::string write_page(const std::string& page) const;  // the error, or ""

  std::string dir_;
  FailedOutputs& failed_;
  bool page_written_ = false;
  std::chrono::steady_clock::time_point page_time_;
  int frames_shown_ = 0;
  std::vector<PageEntry> entries_;
  std::vector<std::string> pending_lines_;  // since the last frame
  std::vector<std::string>* lines_ = &pending_lines_;
};

}  // namespace epdsim

// The frames folder: one PNG for every displayed frame and index.html, a page that shows
// them all in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "sim/observer.h"

namespace epdsim {

class FrameFolder final : public PanelObserver {
 public:
  // Creates the folder and removes the frames an earlier run left there; nullptr (and a
  // line on standard error) when the folder cannot be made.
  static std::unique_ptr<FrameFolder> open(const std::string& dir);
  explicit FrameFolder(std::string dir) : dir_(std::move(dir)) {}

  // Writes the frame's PNG and brings the page up to date.
  void add(const Frame& frame);
  void write_index() const;
  std::string index_path() const { return dir_ + "/index.html"; }
  const std::string& dir() const { return dir_; }

  void refreshed(const Refresh&, const Frame* frame) override;
  void finished(const RunCounts&, std::uint64_t) override { write_index(); }

 private:
  struct Entry {
    std::string file;
    std::string caption;
  };
  std::string dir_;
  std::vector<Entry> entries_;
};

}  // namespace epdsim

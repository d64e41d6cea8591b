// The frames folder: one PNG for every displayed frame and index.html, a page that shows
// them all in order.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace epdsim {

struct Frame;

class FrameFolder {
 public:
  // Creates the folder and removes the frames an earlier run left there; nullptr (and a
  // line on standard error) when the folder cannot be made.
  static std::unique_ptr<FrameFolder> open(const std::string& dir);
  explicit FrameFolder(std::string dir) : dir_(std::move(dir)) {}

  // "003-partial.png"
  static std::string file_name(const Frame& frame);
  // Writes the frame's PNG and brings the page up to date.
  void add(const Frame& frame);
  void write_index() const;
  std::string index_path() const { return dir_ + "/index.html"; }
  const std::string& dir() const { return dir_; }

 private:
  struct Entry {
    std::string file;
    std::string caption;
  };
  std::string dir_;
  std::vector<Entry> entries_;
};

}  // namespace epdsim

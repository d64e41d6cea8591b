// A scratch folder of a test's own, so that tests running side by side never share a path.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace epdtest {

// A new folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // The names of the files in the folder, sorted.
  std::vector<std::string> files() const;
  // The same as ls lists them: hidden ones (such as a frames folder's list of its files) left
  // out.
  std::vector<std::string> visible_files() const;

 private:
  std::filesystem::path path_;
};

}  // namespace epdtest

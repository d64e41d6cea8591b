/*
 * Gives a test a folder of its own, made on construction and removed with its contents on
 * destruction, and lists the names directly inside it.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <stdexcept>

namespace epdtest {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "epd-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot make a temporary folder");
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error code overload reports failure without throwing from the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TempDir::files() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no set order.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> TempDir::visible_files() const {
  std::vector<std::string> names = files();
  std::erase_if(names, [](const std::string& name) { return name.starts_with("."); });
  return names;
}

}  // namespace epdtest

/*
 * Keeps two separate lists, the paths already reported on standard error and the outputs left
 * incomplete, so that a repeated failure prints once.
 */
#include "sim/outputs/failed_outputs.h"

#include <algorithm>
#include <cstdio>

#include "files/printable.h"

namespace epdsim {

std::unique_ptr<epdfile::OutputFile> FailedOutputs::open(const std::string& path) {
  auto file = epdfile::open_run_output(path, "epd-sim");
  if (!file->ok()) {
    failed(path, file->error());
    incomplete(path);
    return nullptr;
  }
  return file;
}

void FailedOutputs::failed(const std::string& path, const std::string& error) {
  // Only the path is compared: a later, different error on the same path is not printed.
  if (std::find(said_.begin(), said_.end(), path) != said_.end()) {
    return;
  }
  said_.push_back(path);
  std::fprintf(stderr, "epd-sim: %s: %s\n", epdfile::printable(path).c_str(), error.c_str());
}

void FailedOutputs::incomplete(const std::string& what) {
  if (std::find(incomplete_.begin(), incomplete_.end(), what) == incomplete_.end()) {
    incomplete_.push_back(what);
  }
}

}  // namespace epdsim

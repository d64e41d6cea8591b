// The outputs that could not be written whole: each failure said once on standard error,
// naming the file and the error, and every one named in the summary at the end.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "files/output_file.h"

namespace epdsim {

class FailedOutputs {
 public:
  // One of the run's files, opened; nullptr, said and counted as incomplete, when it cannot
  // be made.
  std::unique_ptr<epdfile::OutputFile> open(const std::string& path);
  // A file could not be written: says so, once for each path.
  void failed(const std::string& path, const std::string& error);
  // An output is incomplete, in the words of the summary ("DIR: 8 of 18 frames written").
  void incomplete(const std::string& what);
  const std::vector<std::string>& incomplete() const { return incomplete_; }

 private:
  std::vector<std::string> said_;
  std::vector<std::string> incomplete_;
};

}  // namespace epdsim

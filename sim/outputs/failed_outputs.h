// The outputs that could not be written whole: each failure said once on standard error,
// naming the file and the error, and every one named in the summary at the end.
#pragma once

#include <string>
#include <vector>

namespace epdsim {

class FailedOutputs {
 public:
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

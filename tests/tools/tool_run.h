// Running epd-image in-process, as its command line would.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "tools/image/cli.h"

namespace epdtest {

struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

inline ToolRun run_tool(const std::vector<std::string>& args) {
  std::ostringstream out;
  std::ostringstream err;
  const int status = epdimg::run(args, out, err);
  return {status, out.str(), err.str()};
}

}  // namespace epdtest

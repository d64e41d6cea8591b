// The epd-image command line, callable in-process.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace epdimg {

// Runs the tool on `args` (without the program name). Usage goes to `out`; any fault is one
// line on `err` and status 1, with no output file written.
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace epdimg

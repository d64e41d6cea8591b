// Running a built program as a shell runs it: its arguments, settings added to the
// environment, its exit status and what it wrote on its two streams.
#pragma once

#include <string>
#include <vector>

namespace epdtest {

struct ProcessRun {
  int status = -1;  // the exit status, -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

// Runs `program` with `args`; `environment` holds NAME=value settings added to this
// process's own. Standard input is empty.
ProcessRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& environment = {});

}  // namespace epdtest

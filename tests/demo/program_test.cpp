// The demo program as users run it: its console output, exit status and trace file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/demo/console.h"
#include "tests/support/temp_dir.h"

namespace {

struct ProgramRun {
  std::string out;
  // Keeps -1 if the pipe cannot be opened, which no exit status can equal.
  int status = -1;
};

// Runs the demo program with the given environment settings in front of it.
ProgramRun run_program(const std::string& environment) {
  // The settings come before the program's path, as shell assignments for this command alone.
  const std::string command = environment + " " + EPD_DEMO_PATH + " 2>/dev/null";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    return run;
  }
  std::array<char, 4096> buffer;
  // A count of zero ends the loop, at the end of the output or on a read error.
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    run.out.append(buffer.data(), n);
  }
  // Waits for the program to end, so a trace file it writes is complete when the caller opens it.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(DemoProgram, PrintsItsLinesAndExitsWithZero) {
  const ProgramRun run = run_program("");
  EXPECT_EQ(run.out, epdtest::kDemoStdout);
  EXPECT_EQ(run.status, 0);
}

TEST(DemoProgram, FailedBoardSetUpIsReportedAndTheRunGoesOn) {
  const ProgramRun run = run_program("EPD_SIM_FAULT=setup");
  // The failure adds one line and takes none away: the picture line and "end" still follow, and
  // the status stays 0.
  EXPECT_EQ(run.out,
            "2.13inch epaper demo\r\nInit gpio for wiringpi\r\nwiringPi lib init failed! \r\n"
            "NewImage:BlackImage and RedImage\r\nend\n");
  EXPECT_EQ(run.status, 0);
}

TEST(DemoProgram, WritesTheTraceWhenAskedTo) {
  const epdtest::TempDir dir;
  const auto path = dir / "trace.txt";
  const ProgramRun run = run_program("EPD_SIM_TRACE=" + path.string());
  EXPECT_EQ(run.status, 0);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  // An assertion and not an expectation, because the lines below index up to 7 and call back().
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[0], "# epd-sim trace 1");
  EXPECT_EQ(lines[1], "0 setup -> 0");
  EXPECT_EQ(lines[2], "100 pinMode 10 1");
  EXPECT_EQ(lines[7], "600 spiSetup 0 8000000 -> 0");
  // The leading space belongs to the compared text, as the cut starts at the space after the time.
  EXPECT_EQ(lines.back().substr(lines.back().find(' ')), " delay 2000");
}

}  // namespace

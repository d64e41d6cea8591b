// The demo program as a whole: its console output, exit status and what it sends.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "tests/support/panel_stream.h"

namespace {

// Compared whole, so the \r\n after the first two lines and the bare \n after "end" both count.
const char* const kStdout = "2.13inch epaper demo\r\nInit gpio for wiringpi\r\nend\n";

struct ProgramRun {
  std::string out;
  // Stays -1 when the program could not be started or did not exit by itself; no real exit status
  // is negative.
  int status = -1;
};

// Runs the demo program with the given environment settings in front of it.
ProgramRun run_program(const std::string& environment) {
  // popen hands this to a shell, so the settings hold for this one command only. Standard error is
  // dropped, and only standard output reaches the comparison.
  const std::string command = environment + " " + EPD_DEMO_PATH + " 2>/dev/null";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    return run;
  }
  std::array<char, 4096> buffer;
  // Reads until the pipe is at its end, before pclose: a program still writing to a full or closed
  // pipe would hang or be killed. The count n keeps stale buffer bytes out of the last piece.
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe)) {
    run.out.append(buffer.data(), n);
  }
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code; an end by signal becomes -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

TEST(DemoProgram, PrintsItsLinesAndExitsWithZero) {
  const ProgramRun run = run_program("");
  EXPECT_EQ(run.out, kStdout);
  EXPECT_EQ(run.status, 0);
}

TEST(DemoProgram, FailedBoardSetUpIsReportedAndTheRunGoesOn) {
  const ProgramRun run = run_program("EPD_SIM_FAULT=setup");
  EXPECT_EQ(run.out,
            "2.13inch epaper demo\r\nInit gpio for wiringpi\r\nwiringPi lib init failed! \r\n"
            "end\n");
  EXPECT_EQ(run.status, 0);
}

TEST(DemoProgram, WritesTheTraceWhenAskedTo) {
  const auto path = std::filesystem::temp_directory_path() / "epd_demo_trace_test.txt";
  const ProgramRun run = run_program("EPD_SIM_TRACE=" + path.string());
  EXPECT_EQ(run.status, 0);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  std::filesystem::remove(path);
  // Stops the test before the fixed indexes below could reach past a short trace.
  ASSERT_GT(lines.size(), 8u);
  EXPECT_EQ(lines[0], "# epd-sim trace 1");
  EXPECT_EQ(lines[1], "0 setup -> 0");
  EXPECT_EQ(lines[2], "100 pinMode 10 1");
  // The expected times go up by 100 a call: lines[7] is the seventh call, (7 - 1) * 100 = 600.
  EXPECT_EQ(lines[7], "600 spiSetup 0 8000000 -> 0");
  // Cuts the time off at the first space, since it depends on the length of the whole run.
  EXPECT_EQ(lines.back().substr(lines.back().find(' ')), " delay 2000");
}

class DemoRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorded events are shared by the process, so each test starts from a reset board and
    // makes a run of its own.
    epdtest::reset_board();
    testing::internal::CaptureStdout();
    status_ = demo_main();
    out_ = testing::internal::GetCapturedStdout();
  }
  int status_ = -1;
  std::string out_;
};

TEST_F(DemoRun, RunsInProcessWithTheSameOutput) {
  EXPECT_EQ(status_, 0);
  EXPECT_EQ(out_, kStdout);
  EXPECT_TRUE(epdtest::framing_faults(epdtest::events()).empty());
}

TEST_F(DemoRun, BlankAndClosingStagesSendTheirBytes) {
  const std::string full_init =
      "rst0 xms10 rst1 xms10 busy C12 busy C01 delay10 DF9 delay10 D00 delay10 D00 C11 D02 "
      "C44 D0F D00 C45 D00 D00 DF9 D00 C4E D0F C4F D00 D00 C3C D05 C21 D00 D80 C18 D80 busy ";
  std::string white = "C24";
  for (int i = 0; i < 4000; ++i) {
    white += " DFF";
  }
  white += " C26";
  for (int i = 0; i < 4000; ++i) {
    white += " D00";
  }
  white += " C22 DF7 C20 busy ";
  const std::string sleep = "C10 D01 xms100 ";
  // Both stages send the same bytes and differ only in the pause after them. Each piece ends in a
  // space, so that joining them keeps the tokens apart.
  const auto expected = epdtest::split(full_init + white + sleep + "delay3000 " + full_init +
                                       white + sleep + "delay2000");
  EXPECT_EQ(epdtest::tokens(epdtest::events()), expected);
}

}  // namespace

// The board library's backend with its trace: the driver's calls pass through the --wrap
// glue to the library (here a stand-in) and, with EPD_TRACE set, into a trace of the
// emulated board's format.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "epd/2in13_epd.h"
#include "tests/board/fake_board_library.h"
#include "trace/reader.h"

namespace {

using epdtrace::Call;
using epdtrace::Event;

// The calls without their times.
struct Step {
  Call call;
  int a;
  int b;
  int result;
  friend bool operator==(const Step&, const Step&) = default;
};

void set_up_and_send_a_command() {
  EPD_GPIO_Init();
  Epaper_Write_Command(0x12);
  Epaper_READBUSY();
}

TEST(WiringPiGlue, CallsReachTheLibrary) {
  testing::internal::CaptureStdout();
  set_up_and_send_a_command();
  testing::internal::GetCapturedStdout();
  // Seven set-up calls, five for the byte, one read.
  EXPECT_EQ(fake_board_library_calls(), 13);
}

// The trace is written as the program exits, so the run happens in a process of its own.
TEST(WiringPiGlue, TraceHoldsEveryCallWithItsResult) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto path = std::filesystem::temp_directory_path() / "epd_board_wiringpi_trace.txt";
  EXPECT_EXIT(
      {
        setenv("EPD_TRACE", path.c_str(), 1);
        set_up_and_send_a_command();
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");

  std::ifstream in(path);
  std::string header;
  std::getline(in, header);
  EXPECT_EQ(header, "# epd-sim trace 1");
  std::vector<Step> steps;
  std::uint64_t last_time = 0;
  for (std::string line; std::getline(in, line);) {
    const std::optional<Event> e = epdtrace::parse_trace_line(line);
    ASSERT_TRUE(e.has_value()) << line;
    if (steps.empty()) {
      EXPECT_EQ(e->time_ns, 0u) << "times count from the set-up";
    }
    EXPECT_GE(e->time_ns, last_time);
    last_time = e->time_ns;
    steps.push_back({e->call, e->a, e->b, e->result});
  }
  std::filesystem::remove(path);
  const std::vector<Step> expected = {
      {Call::kSetup, 0, 0, 0},
      {Call::kPinMode, PIN_CS, 1, 0},
      {Call::kPinMode, PIN_RST, 1, 0},
      {Call::kPinMode, PIN_DC, 1, 0},
      {Call::kPinMode, PIN_BUSY, 0, 0},
      {Call::kPullUpDn, PIN_BUSY, 1, 0},
      {Call::kSpiSetup, EPD_SPI_CHANNEL, EPD_SPI_CLOCK_HZ, FAKE_BOARD_LIBRARY_SPI_FD},
      {Call::kWrite, PIN_CS, 1, 0},
      {Call::kWrite, PIN_CS, 0, 0},
      {Call::kWrite, PIN_DC, 0, 0},
      {Call::kSpi, EPD_SPI_CHANNEL, 0x12, 0xED},  // the library's byte, received after
      {Call::kWrite, PIN_CS, 1, 0},
      {Call::kRead, PIN_BUSY, 0, 0},
  };
  EXPECT_EQ(steps, expected);
}

}  // namespace

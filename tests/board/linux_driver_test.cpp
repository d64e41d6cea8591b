// The driver on the Linux backend: what a byte costs in system calls, its busy wait, and
// the trace of a run, which matches the emulated board's trace of the same calls.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "board/either/board.h"
#include "epd/2in13_epd.h"
#include "tests/board/linux_fixture.h"
#include "tests/support/temp_dir.h"
#include "trace/reader.h"

namespace {

using epdlinux::FakeKernel;
using epdtrace::Call;
using epdtrace::Event;

constexpr std::uint64_t kMs = 1'000'000;

class DriverOnLinuxTest : public epdtest::LinuxBoardTest {
 protected:
  explicit DriverOnLinuxTest(epdtest::Cs cs = epdtest::Cs::kController) : LinuxBoardTest(cs) {}

  void SetUp() override {
    epdeither::Board::instance().use(make_board());
    testing::internal::CaptureStdout();
    EPD_GPIO_Init();
    testing::internal::GetCapturedStdout();
    Epaper_Write_Data(0x00);  // data/command starts at data, as after any data byte
  }
};

class DriverOnLinuxFreeCsTest : public DriverOnLinuxTest {
 protected:
  DriverOnLinuxFreeCsTest() : DriverOnLinuxTest(epdtest::Cs::kFree) {}
};

// With the SPI controller framing each byte, a data byte is its transfer alone and a
// command byte adds the data/command change, as does the data byte after it.
TEST_F(DriverOnLinuxTest, ADataByteCostsOneSystemCallACommandTwo) {
  EXPECT_EQ(calls_of([] { Epaper_Write_Data(0xAB); }), 1);
  EXPECT_EQ(calls_of([] { Epaper_Write_Command(0x24); }), 2);
  EXPECT_EQ(calls_of([] { Epaper_Write_Data(0xAB); }), 2);
  EXPECT_EQ(calls_of([] { Epaper_Write_Data(0xAB); }), 1);
}

// Driving chip select adds its fall and its rise; the rise before the fall changes nothing.
TEST_F(DriverOnLinuxFreeCsTest, DrivenChipSelectAddsTwoSystemCallsAByte) {
  EXPECT_EQ(calls_of([] { Epaper_Write_Data(0xAB); }), 3);
  EXPECT_EQ(calls_of([] { Epaper_Write_Command(0x24); }), 4);
  EXPECT_EQ(kernel.level(epdlinux::kPiChip, 8), 1) << "chip select ends high";
}

TEST_F(DriverOnLinuxTest, BusyWaitEndsWithinAMillisecondOfTheFall) {
  const std::uint64_t falls_at = kernel.now_ns() + 20 * kMs;
  kernel.drive_high_until(epdlinux::kPiChip, 24, falls_at);
  const long calls = calls_of([] { Epaper_READBUSY(); });
  EXPECT_GE(kernel.now_ns(), falls_at);
  EXPECT_LE(kernel.now_ns(), falls_at + kMs);
  EXPECT_LE(calls, 2 * 22) << "a wait and a read a millisecond";
}

// ---- The trace ------------------------------------------------------------------------

// The driver's set-up, its three initialisations' first two and deep sleep: line writes,
// bytes, busy reads and delays.
void drive_the_panel() {
  testing::internal::CaptureStdout();
  EPD_GPIO_Init();
  testing::internal::GetCapturedStdout();
  EPD_HW_Init();
  EPD_HW_Init_Fast();
  EPD_DeepSleep();
}

std::vector<std::string> lines_of(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::vector<Event> events_of(const std::vector<std::string>& lines) {
  std::vector<Event> events;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::optional<Event> e = epdtrace::parse_trace_line(lines[i]);
    EXPECT_TRUE(e.has_value()) << lines[i];
    if (e) {
      events.push_back(*e);
    }
  }
  return events;
}

// Each test's traces in a folder of its own: the tests run side by side.
class TraceFiles : public ::testing::Test {
 protected:
  const epdtest::TempDir dir;
  const std::filesystem::path linux_path = dir / "linux.trace";
  const std::filesystem::path sim_path = dir / "sim.trace";
};

// The Linux backend on a fake Pi whose busy line reads low, and the emulated board with no
// panel, whose busy line reads its pull-down: the same calls with the same arguments and
// results, but for the times and the bytes received, which on a Pi are whatever the
// unconnected data-in line reads.
TEST_F(TraceFiles, LinuxTraceIsTheEmulatedBoardsButForTimesAndBytesReceived) {
  {
    FakeKernel kernel;
    epdlinux::add_raspberry_pi(kernel, true);
    std::ostringstream reports;
    epdlinux::Board board(kernel, epdtest::with_trace(linux_path.string()), reports);
    epdeither::Board::instance().use(board);
    drive_the_panel();
  }
  {
    epdsim::BoardSettings settings;
    settings.trace_path = sim_path.string();
    settings.panel = false;
    epdsim::Board board(settings);
    epdeither::Board::instance().use(board);
    drive_the_panel();
  }
  const std::vector<std::string> linux_lines = lines_of(linux_path);
  const std::vector<std::string> sim_lines = lines_of(sim_path);
  ASSERT_FALSE(linux_lines.empty());
  EXPECT_EQ(linux_lines[0], "# epd-sim trace 1");
  const std::vector<Event> on_linux = events_of(linux_lines);
  const std::vector<Event> on_sim = events_of(sim_lines);
  ASSERT_EQ(on_linux.size(), on_sim.size());
  ASSERT_GT(on_linux.size(), 100u);
  for (std::size_t i = 0; i < on_linux.size(); ++i) {
    SCOPED_TRACE(linux_lines[i + 1]);
    const Event& l = on_linux[i];
    const Event& s = on_sim[i];
    EXPECT_EQ(l.call, s.call);
    EXPECT_EQ(l.a, s.a);
    EXPECT_EQ(l.b, s.b);
    if (l.call == Call::kSpi) {
      EXPECT_EQ(l.result, FakeKernel::kMiso);
    } else {
      EXPECT_EQ(l.result, s.result);
    }
  }
}

// Times are nanoseconds on the monotonic clock since set-up: in order, from 0, and a delay
// lasts until the next call.
TEST_F(TraceFiles, LinuxTraceTimesAreTheMonotonicClockSinceSetUp) {
  {
    FakeKernel kernel;
    epdlinux::add_raspberry_pi(kernel, true);
    kernel.sleep_until_ns(5 * kMs);  // the clock has run before the program starts
    std::ostringstream reports;
    epdlinux::Board board(kernel, epdtest::with_trace(linux_path.string()), reports);
    epdeither::Board::instance().use(board);
    drive_the_panel();
  }
  const std::vector<Event> events = events_of(lines_of(linux_path));
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events[0].call, Call::kSetup);
  EXPECT_EQ(events[0].time_ns, 0u);
  int delays = 0;
  for (std::size_t i = 1; i < events.size(); ++i) {
    EXPECT_GE(events[i].time_ns, events[i - 1].time_ns);
    if (events[i - 1].call == Call::kDelay) {
      ++delays;
      EXPECT_GE(events[i].time_ns - events[i - 1].time_ns, events[i - 1].a * kMs);
    }
  }
  EXPECT_EQ(delays, 3) << "the full initialisation's three pauses";
}

}  // namespace

// The emulated board's clock and its trace: the format that users diff and tools read.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "sim/board.h"
#include "tests/support/temp_dir.h"

namespace {

using epdsim::Call;
using epdsim::Event;

TEST(TraceLine, EachCallHasItsLine) {
  struct Case {
    // Filled as time in ns, call, two arguments and result. For a transfer these are the channel,
    // the byte sent and the byte received.
    Event event;
    const char* line;
  };
  // SPI bytes are two upper-case hex digits and all else is decimal. A counted pause has no line
  // of its own, and the largest 64-bit time must print in full.
  const Case cases[] = {
      {{0, Call::kSetup, 0, 0, 0}, "0 setup -> 0"},
      {{100, Call::kSetup, 0, 0, -1}, "100 setup -> -1"},
      {{100, Call::kPinMode, 10, 1, 0}, "100 pinMode 10 1"},
      {{500, Call::kPullUpDn, 5, 1, 0}, "500 pullUpDnControl 5 1"},
      {{600, Call::kSpiSetup, 0, 8000000, 0}, "600 spiSetup 0 8000000 -> 0"},
      {{700, Call::kWrite, 10, 1, 0}, "700 write 10 1"},
      {{1000, Call::kSpi, 0, 0x12, 0x00}, "1000 spi 0 12 -> 00"},
      {{1000, Call::kSpi, 0, 0xF9, 0xA5}, "1000 spi 0 F9 -> A5"},
      {{2100, Call::kRead, 5, 0, 1}, "2100 read 5 -> 1"},
      {{2200, Call::kDelay, 3000, 0, 0}, "2200 delay 3000"},
      {{18446744073709551615ULL, Call::kDelay, 10, 0, 0}, "18446744073709551615 delay 10"},
      {{0, Call::kCountedPause, 10, 0, 0}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(epdsim::trace_line(c.event), c.line);
  }
}

// The board driven as the driver drives it for set-up and one command byte.
void set_up_and_send_one_command(epdsim::Board& board) {
  // Sixteen calls, with the pins as plain numbers: 10 chip select, 0 reset, 6 data/command, 5
  // busy. Both tests below depend on this order and count.
  board.setup();
  board.pin_mode(10, 1);
  board.pin_mode(0, 1);
  board.pin_mode(6, 1);
  board.pin_mode(5, 0);
  board.pull_up_dn(5, 1);
  board.spi_setup(0, 8000000);
  board.write(10, 1);
  board.write(10, 0);
  board.write(6, 0);
  board.spi(0, 0x12);
  board.write(10, 1);
  board.read(5);
  board.delay_ms(10);
  // Leaves no line in the trace file but moves the clock: the pause of 2 starts at 10002200 and
  // the next write is at 10082200, so it takes 80000 ns.
  board.counted_pause(2);
  board.write(0, 1);
}

TEST(Trace, FileHoldsTheHeaderAndOneLinePerCallOnTheVirtualClock) {
  const epdtest::TempDir dir;
  const auto path = dir / "trace.txt";
  {
    epdsim::BoardSettings settings;
    settings.trace_path = path.string();
    // With no panel nothing answers, so the transfer receives 00 and the busy line reads its
    // pull-down, 0.
    settings.panel = false;
    // The inner scope destroys the board, and so finishes the file, before it is read back.
    epdsim::Board board(settings);
    set_up_and_send_one_command(board);
  }
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            "# epd-sim trace 1\n"
            "0 setup -> 0\n"
            "100 pinMode 10 1\n"
            "200 pinMode 0 1\n"
            "300 pinMode 6 1\n"
            "400 pinMode 5 0\n"
            "500 pullUpDnControl 5 1\n"
            "600 spiSetup 0 8000000 -> 0\n"
            "700 write 10 1\n"
            "800 write 10 0\n"
            "900 write 6 0\n"
            "1000 spi 0 12 -> 00\n"
            "2000 write 10 1\n"
            "2100 read 5 -> 0\n"
            "2200 delay 10\n"
            "10082200 write 0 1\n");
}

TEST(Trace, EventLogHoldsTheSameCallsAndTheCountedPause) {
  epdsim::BoardSettings settings;
  settings.record_events = true;
  settings.panel = false;
  epdsim::Board board(settings);
  set_up_and_send_one_command(board);
  const auto& events = board.events();
  ASSERT_EQ(events.size(), 16u);
  // Ten calls of 100 ns come before it, hence 1000. The byte itself takes 1000 ns, which is 8 bits
  // at 8 MHz.
  EXPECT_EQ(events[10], (Event{1000, Call::kSpi, 0, 0x12, 0}));
  // The delay starts at 2200 and adds 10 ms, or 10000000 ns.
  EXPECT_EQ(events[14], (Event{10002200, Call::kCountedPause, 2, 0, 0}));
  // The last write starts at 10082200 and costs 100 ns like the other plain calls.
  EXPECT_EQ(board.now_ns(), 10082300u);
}

TEST(Board, SetUpFailsOnlyWhenAskedTo) {
  epdsim::BoardSettings settings;
  settings.fail_setup = true;
  epdsim::Board failing(settings);
  EXPECT_EQ(failing.setup(), -1);
  epdsim::Board healthy;
  EXPECT_EQ(healthy.setup(), 0);
}

TEST(Board, BusyLineReadsItsPullWhenNothingDrivesIt) {
  epdsim::BoardSettings no_panel;
  no_panel.panel = false;
  epdsim::Board board(no_panel);
  // Pull 1 is down and 2 is up, so the idle line reads 0 and then 1.
  board.pull_up_dn(5, 1);
  EXPECT_EQ(board.read(5), 0);
  board.pull_up_dn(5, 2);
  EXPECT_EQ(board.read(5), 1);
}

}  // namespace

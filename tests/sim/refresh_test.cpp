// Refreshes, the busy line on virtual time, resets and deep sleep.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "panel/facts.h"
#include "sim/panel_timing.h"
#include "tests/support/panel_script.h"
#include "tests/support/temp_dir.h"

namespace {

using epdsim::Colour;
using epdsim::RefreshKind;
using epdtest::Stream;

// Sends command and data bytes to a simulated panel and checks what it then shows, how long its
// busy line stays high, and what resets and deep sleep change or keep. Each test drives a Stream
// of its own, which carries a board and a panel, so nothing passes from one test to the next. A
// picture goes into the black and red memories first, then a control byte, then the activation
// command that acts on both. Time is the board's virtual clock, moved by the calls themselves, so
// waits of seconds cost the test nothing.
void write_byte(Stream& s, std::uint8_t memory, int x, int y, std::uint8_t value) {
  s.move_to(x, y);
  s.send(memory, {value});
}

// The control byte has to be sent before the activation, which starts the kind of refresh that
// byte selects. Waiting at the end lets callers look at the finished result.
void refresh(Stream& s, std::uint8_t control) {
  s.send(EPD_CMD_UPDATE_CONTROL, {control});
  s.command(EPD_CMD_MASTER_ACTIVATION);
  s.wait_ready();
}

// Adds each comparison as 0 or 1. It covers the events recorded since the last clear_events(), so
// callers clear first to count just their own reads.
int reads(Stream& s) {
  int n = 0;
  for (const epdsim::Event& e : s.board().events()) {
    n += e.call == epdsim::Call::kRead;
  }
  return n;
}

TEST(Refresh, ModeOneShowsRedOverBlackOverWhite) {
  Stream s;
  // The highest bit is the leftmost column. A 0 bit is black in this memory and a 1 bit is red in
  // the other, so column 1 is marked in both.
  write_byte(s, EPD_CMD_WRITE_BLACK, 0, 0, 0b0011'1111);  // columns 0, 1 black
  write_byte(s, EPD_CMD_WRITE_RED, 0, 0, 0b0101'0000);    // columns 1, 3 red
  refresh(s, EPD_UPDATE_FULL);
  const epdsim::Picture& p = s.panel().shown();
  EXPECT_EQ(p.at_memory(0, 0), Colour::kBlack);
  EXPECT_EQ(p.at_memory(1, 0), Colour::kRed);  // red wins over black
  EXPECT_EQ(p.at_memory(2, 0), Colour::kWhite);
  EXPECT_EQ(p.at_memory(3, 0), Colour::kRed);
  EXPECT_EQ(p.at_memory(4, 0), Colour::kWhite);
  ASSERT_EQ(s.panel().frames().size(), 1u);
  EXPECT_EQ(s.panel().frames()[0].picture, p);
  EXPECT_EQ(s.panel().frames()[0].kind, RefreshKind::kFull);
  EXPECT_TRUE(s.panel().reports().empty());
}

TEST(Refresh, ModeTwoDrivesOnlyChangedPixelsThenCopiesBlackIntoRed) {
  Stream s;
  // All ones is white in the black memory and all zeros is no red, so just the two bytes written
  // next stand out in the base picture.
  s.fill(EPD_CMD_WRITE_BLACK, 0xFF);
  s.fill(EPD_CMD_WRITE_RED, 0x00);
  write_byte(s, EPD_CMD_WRITE_BLACK, 0, 0, 0x0F);  // columns 0-3 black
  // The x position counts bytes of eight columns, so x = 1 begins at column 8.
  write_byte(s, EPD_CMD_WRITE_RED, 1, 0, 0xF0);    // columns 8-11 red
  refresh(s, EPD_UPDATE_BASE_MAP);
  // The previous picture into the red memory, as the base map does, then a change.
  s.fill(EPD_CMD_WRITE_RED, 0xFF);
  write_byte(s, EPD_CMD_WRITE_RED, 0, 0, 0x0F);
  // The partial refresh compares the two memories: 0x0F against 0xF0 differs in all of columns
  // 0-7, which are driven. Byte 1 is 0xFF in both, so columns 8-15 are left alone and the red at
  // 8-11 stays.
  write_byte(s, EPD_CMD_WRITE_BLACK, 0, 0, 0xF0);  // columns 0-3 white, 4-7 black
  refresh(s, EPD_UPDATE_PARTIAL);

  const epdsim::Picture& p = s.panel().shown();
  for (int column = 0; column < 16; ++column) {
    const Colour expected = column < 4    ? Colour::kWhite
                            : column < 8  ? Colour::kBlack
                            : column < 12 ? Colour::kRed  // unchanged: red survives
                                          : Colour::kWhite;
    EXPECT_EQ(p.at_memory(column, 0), expected) << "column " << column;
  }
  // With the memories equal again, the next partial refresh compares against the picture now
  // shown.
  EXPECT_EQ(s.panel().red_memory(), s.panel().black_memory());
  ASSERT_EQ(s.panel().frames().size(), 2u);
  EXPECT_EQ(s.panel().frames()[1].kind, RefreshKind::kPartial);
  EXPECT_TRUE(s.panel().reports().empty());
}

TEST(Refresh, ControlBytesWithoutTheDisplayBitOnlyLoad) {
  for (std::uint8_t control : {EPD_UPDATE_LOAD_FAST, EPD_UPDATE_LOAD_WRITTEN}) {
    Stream s;
    // Eight black columns wait in the memory, so a refresh that did display would no longer match
    // the empty picture below.
    write_byte(s, EPD_CMD_WRITE_BLACK, 0, 0, 0x00);
    const epdsim::Memory red_before = s.panel().red_memory();
    refresh(s, control);
    EXPECT_EQ(s.panel().shown(), epdsim::Picture());
    EXPECT_EQ(s.panel().red_memory(), red_before);
    EXPECT_TRUE(s.panel().frames().empty());
    // A load counts as a refresh but gives no frame.
    ASSERT_EQ(s.panel().refreshes().size(), 1u);
    EXPECT_EQ(s.panel().refreshes()[0].kind, RefreshKind::kLoad);
  }
}

TEST(Refresh, TheControlByteSelectsTheKind) {
  struct Case {
    std::uint8_t control;
    RefreshKind kind;
  };
  // Bit 0x04 is the display bit: 0xB1, 0x91 and 0x08 lack it and only load. With it set, 0x08 as
  // well makes the refresh partial, as in 0xFF and 0x0C.
  for (const Case& c : {Case{0xF7, RefreshKind::kFull}, Case{0xC7, RefreshKind::kFast},
                        Case{0xF4, RefreshKind::kBase}, Case{0xFF, RefreshKind::kPartial},
                        Case{0x0C, RefreshKind::kPartial}, Case{0x04, RefreshKind::kFull},
                        Case{0xB1, RefreshKind::kLoad}, Case{0x91, RefreshKind::kLoad},
                        Case{0x08, RefreshKind::kLoad}}) {
    EXPECT_EQ(epdsim::refresh_kind(c.control), c.kind) << std::hex << int{c.control};
  }
}

TEST(Busy, AReadWhileBusyMovesTheClockToTheEndSoTheWaitNeverSpins) {
  for (std::uint8_t control : {EPD_UPDATE_FULL, EPD_UPDATE_FAST, EPD_UPDATE_BASE_MAP,
                               EPD_UPDATE_PARTIAL, EPD_UPDATE_LOAD_FAST}) {
    SCOPED_TRACE(int{control});
    Stream s;
    s.send(EPD_CMD_UPDATE_CONTROL, {control});
    s.command(EPD_CMD_MASTER_ACTIVATION);
    // Taken before the events are cleared, since the last one is the activation byte that starts
    // the refresh.
    const std::uint64_t trigger = s.board().events().back().time_ns;
    s.board().clear_events();
    EXPECT_EQ(s.board().read(PIN_BUSY), 1);
    EXPECT_EQ(s.board().read(PIN_BUSY), 0);
    EXPECT_EQ(reads(s), 2);
    const epdsim::Refresh& r = s.panel().refreshes().at(0);
    EXPECT_GE(s.board().now_ns() - trigger, r.busy_ns);
    // The 10 microseconds leave room for the cost of the calls themselves.
    EXPECT_LT(s.board().now_ns() - trigger, r.busy_ns + 10'000);
  }
}

// The line is low from the very nanosecond the refresh's time is up: a read then must not
// cost the driver another pass of its wait.
TEST(Busy, ReadsLowFromTheNanosecondItFalls) {
  for (const std::int64_t offset : {-1, 0, 1}) {
    SCOPED_TRACE(offset);
    Stream s;
    s.send(EPD_CMD_UPDATE_CONTROL, {EPD_UPDATE_PARTIAL});
    s.command(EPD_CMD_MASTER_ACTIVATION);
    const epdsim::Refresh& r = s.panel().refreshes().at(0);
    // The refresh starts as the trigger byte ends.
    const std::uint64_t falls = r.time_ns + s.board().spi_byte_ns() + r.busy_ns;
    // The offset -1 becomes a huge unsigned number, but the sum wraps round to one nanosecond
    // before the fall.
    const std::uint64_t at = falls + static_cast<std::uint64_t>(offset);
    const int expected = offset < 0 ? 1 : 0;
    EXPECT_EQ(s.panel().busy(at), expected == 1);
    s.board().advance_to(at);
    EXPECT_EQ(s.board().read(PIN_BUSY), expected);
  }
}

TEST(Busy, DurationsArePlausibleForThePanel) {
  const auto& d = epdsim::kBusyDurations;
  EXPECT_GE(d.full_ns, 1'000'000'000u);  // seconds for a three-colour refresh
  EXPECT_LT(d.partial_ns, 1'000'000'000u);
  EXPECT_LT(d.load_ns, 100'000'000u);
  // The fast initialisation sends 0x12 ten pause units after the reset line rises.
  EXPECT_LT(d.hardware_reset_ns, 10 * epdsim::kCountedPauseUnitNs);
}

TEST(Reset, SoftwareResetRestoresTheRegistersKeepsTheMemoriesAndIsBusyBriefly) {
  Stream s;
  s.run("C11 D02 C44 D0F D00 C45 D00 D00 DF9 D00 C3C D05 C22 DC7 C4E D0F C24 D00");
  const epdsim::Memory black = s.panel().black_memory();
  // Without a changed register the comparison after the reset would prove nothing.
  ASSERT_NE(s.panel().registers(), epdsim::kRegisterDefaults);
  s.command(EPD_CMD_SOFTWARE_RESET);
  EXPECT_EQ(s.panel().registers(), epdsim::kRegisterDefaults);
  EXPECT_EQ(s.panel().black_memory(), black);
  EXPECT_EQ(s.board().read(PIN_BUSY), 1);
  EXPECT_EQ(s.board().read(PIN_BUSY), 0);
  EXPECT_TRUE(s.panel().reports().empty());
}

TEST(Reset, TheResetPulseWakesThePanelAndKeepsRegistersMemoriesAndPicture) {
  Stream s;
  // The script shows a picture before it sleeps, so the reset has something to keep.
  s.run("C11 D02 C44 D0A D03 C4E D0A C24 D00 C22 DF7 C20 busy C10 D01");
  const epdsim::Registers regs = s.panel().registers();
  const epdsim::Memory black = s.panel().black_memory();
  const epdsim::Picture shown = s.panel().shown();
  ASSERT_TRUE(s.panel().asleep());
  s.reset_pulse();
  EXPECT_FALSE(s.panel().asleep());
  EXPECT_EQ(s.panel().registers(), regs);
  EXPECT_EQ(s.panel().black_memory(), black);
  EXPECT_EQ(s.panel().shown(), shown);
  EXPECT_EQ(s.board().read(PIN_BUSY), 0);  // ready once the pulse has ended
  EXPECT_TRUE(s.panel().reports().empty());
}

TEST(Sleep, BusyStaysHighWithoutTimePassingUntilTheNextReset) {
  Stream s;
  s.run("C10 D01");
  const std::uint64_t before = s.board().now_ns();
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(s.board().read(PIN_BUSY), 1);
  }
  // Sleep has no end for the clock to jump to, so ten reads cost just ten calls.
  EXPECT_EQ(s.board().now_ns() - before, 10 * epdsim::kCallCostNs);
  s.board().delay_ms(5000);
  EXPECT_EQ(s.board().read(PIN_BUSY), 1);
  s.reset_pulse();
  EXPECT_EQ(s.board().read(PIN_BUSY), 0);
}

TEST(Sleep, EitherSleepModeSleepsAndDataZeroLeavesThePanelAwake) {
  struct Case {
    const char* script;
    bool asleep;
  };
  for (const Case& c : {Case{"C10 D01", true}, Case{"C10 D03", true}, Case{"C10 D00", false}}) {
    SCOPED_TRACE(c.script);
    Stream s;
    s.run(c.script);
    EXPECT_EQ(s.panel().asleep(), c.asleep);
    EXPECT_EQ(s.board().read(PIN_BUSY), c.asleep ? 1 : 0);
  }
}

TEST(SleepDeathTest, WaitingOnTheBusyLineOfASleepingPanelEndsTheRunWithStatusThree) {
  // Forked, the dying run writes its log where this test reads it.
  GTEST_FLAG_SET(death_test_style, "fast");
  const epdtest::TempDir dir;
  epdsim::BoardSettings settings = epdtest::quiet_settings();
  settings.log_path = (dir / "panel.log").string();
  // The block runs in the forked child, so its exit leaves this test running to check the status
  // and the message.
  EXPECT_EXIT(
      {
        Stream s(settings);
        s.run("C10 D01");
        while (s.board().read(PIN_BUSY) != 0) {
        }
      },
      ::testing::ExitedWithCode(3),
      "at [0-9.]+ s the program waits on the busy line while the panel is in deep sleep; .* "
      "Stopping with status 3.");
  // The stuck wait is a report like the others, and the log was finished before the end.
  std::ifstream in(dir / "panel.log");
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("REPORT waits-forever: the program waits on the busy line"), std::string::npos)
      << log;
  EXPECT_NE(log.find("end: 0 refreshes shown (0 full, 0 fast, 0 base, 0 partial), 0 loads, "
                     "1 report"),
            std::string::npos)
      << log;
}

}  // namespace

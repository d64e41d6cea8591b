// The board link: set-up, byte framing, the busy wait and the counted pause.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "epd/2in13_epd.h"
#include "epd/busy_clock.h"
#include "tests/support/panel_stream.h"
#include "tests/support/scripted_busy.h"

namespace {

using epdsim::Call;
using epdsim::Event;

// The calls of one event without its time, for comparing sequences.
struct Step {
  Call call;
  // For kWrite, a is the pin and b the level; for kSpi, a is the channel and b the byte sent. The
  // event's result is left out as well, so a failed call compares equal to a successful one.
  int a;
  int b;
  friend bool operator==(const Step&, const Step&) = default;
};

std::vector<Step> steps(const std::vector<Event>& events) {
  std::vector<Step> out;
  for (const Event& e : events) {
    out.push_back({e.call, e.a, e.b});
  }
  return out;
}

class LinkTest : public ::testing::Test {
 protected:
  void SetUp() override { epdtest::reset_board(); }
  void TearDown() override { epdsim::Board::instance().attach(nullptr); }
};

// Pins 10, 0 and 6 become outputs; pin 5, the BUSY line, becomes an input with its pull-down on.
// The SPI channel opens last, at 8 MHz.
const std::vector<Step> kSetupCalls = {
    {Call::kSetup, 0, 0},          {Call::kPinMode, 10, 1}, {Call::kPinMode, 0, 1},
    {Call::kPinMode, 6, 1},        {Call::kPinMode, 5, 0},  {Call::kPullUpDn, 5, 1},
    {Call::kSpiSetup, 0, 8000000},
};

TEST_F(LinkTest, SetUpOpensTheLinesAndTheChannelInOrder) {
  testing::internal::CaptureStdout();
  EPD_GPIO_Init();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Init gpio for wiringpi\r\n");
  EXPECT_EQ(steps(epdtest::events()), kSetupCalls);
}

TEST_F(LinkTest, FailedSetUpIsReportedAndTheSetUpGoesOn) {
  epdsim::BoardSettings settings;
  settings.record_events = true;
  settings.fail_setup = true;
  settings.panel = false;
  epdsim::Board::instance().reset(settings);

  testing::internal::CaptureStdout();
  EPD_GPIO_Init();
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Init gpio for wiringpi\r\nwiringPi lib init failed! \r\n");
  // The list is the same as for a successful set-up, because the failure shows only in the result
  // of the first event, checked next.
  EXPECT_EQ(steps(epdtest::events()), kSetupCalls);
  EXPECT_EQ(epdtest::events().front().result, -1);
}

TEST_F(LinkTest, EveryByteHasItsOwnChipSelectCycle) {
  Epaper_Write_Command(0x12);
  Epaper_Write_Command(0x20);
  Epaper_Write_Data(0xAB);
  // Five calls per byte: pin 10 high, then low, pin 6 at 0 for a command or 1 for data, the byte
  // itself, and pin 10 high again. Each byte begins by raising pin 10 itself, hence the two high
  // writes in a row between bytes.
  const std::vector<Step> expected = {
      {Call::kWrite, 10, 1}, {Call::kWrite, 10, 0}, {Call::kWrite, 6, 0},  {Call::kSpi, 0, 0x12},
      {Call::kWrite, 10, 1}, {Call::kWrite, 10, 1}, {Call::kWrite, 10, 0}, {Call::kWrite, 6, 0},
      {Call::kSpi, 0, 0x20}, {Call::kWrite, 10, 1}, {Call::kWrite, 10, 1}, {Call::kWrite, 10, 0},
      {Call::kWrite, 6, 1},  {Call::kSpi, 0, 0xAB}, {Call::kWrite, 10, 1},
  };
  EXPECT_EQ(steps(epdtest::events()), expected);
}

TEST_F(LinkTest, BusyWaitReadsOnceWhenTheLineIsLow) {
  Epaper_READBUSY();
  EXPECT_EQ(steps(epdtest::events()), (std::vector<Step>{{Call::kRead, 5, 0}}));
}

TEST_F(LinkTest, BusyWaitReadsUntilTheLineFalls) {
  // Three high reads, then a low one: the wait makes four reads and stops at the first 0.
  epdtest::ScriptedBusy busy(3);
  epdsim::Board::instance().attach(&busy);
  Epaper_READBUSY();
  std::vector<int> levels;
  for (const Event& e : epdtest::events()) {
    ASSERT_EQ(e.call, Call::kRead);
    levels.push_back(e.result);
  }
  EXPECT_EQ(levels, (std::vector<int>{1, 1, 1, 0}));
}

// A clock on which every look takes one second.
std::uint64_t fake_ms = 0;
// The count is never reset, so only differences between looks mean anything: sixty looks after the
// first make 60 s.
std::uint64_t one_second_per_look() {
  return fake_ms += 1000;
}

TEST_F(LinkTest, APanelBusyForAMinuteIsReportedOnceOnStandardError) {
  epdsim::BoardSettings quiet;  // no event log: this wait is long
  quiet.panel = false;
  epdsim::Board::instance().reset(quiet);
  epdtest::ScriptedBusy busy(200'000);
  epdsim::Board::instance().attach(&busy);
  const epd::MonotonicMs previous = epd::set_busy_clock(one_second_per_look);

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  Epaper_READBUSY();
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  // The clock setting outlives this test, so the previous one goes back before later tests can
  // wait on the fake.
  epd::set_busy_clock(previous);

  EXPECT_EQ(out, "");
  // An exact match, so a second report during the rest of the long wait would fail it too.
  EXPECT_EQ(err,
            "epd: the panel has been busy for 60 s; check the wiring of BUSY (GPIO 24, header pin "
            "18; board library pin 5) and the "
            "panel's power\n");
}

TEST_F(LinkTest, CountedPauseAnnouncesItsUnits) {
  // A pause of zero units is still announced, as xms0.
  delay_xms(0);
  delay_xms(10);
  EXPECT_EQ(epdtest::tokens(epdtest::events()), epdtest::split("xms0 xms10"));
}

}  // namespace

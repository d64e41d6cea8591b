// The board chosen at run time: the calls reach the board in use, and a watch that says no
// stops a wait and every call after it until the board resumes.
#include "board/either/board.h"

#include <gtest/gtest.h>

#include <chrono>

#include "panel/facts.h"
#include "tests/support/scripted_busy.h"

namespace {

epdsim::BoardSettings recording() {
  epdsim::BoardSettings settings;
  settings.record_events = true;
  settings.panel = false;
  return settings;
}

class EitherBoardTest : public ::testing::Test {
 protected:
  epdsim::Board sim{recording()};
  epdeither::Board board;
};

TEST_F(EitherBoardTest, WithNoBoardEveryCallDoesNothingAndTheSetUpFails) {
  EXPECT_EQ(board.setup(), -1);
  EXPECT_EQ(board.spi_setup(0, 8'000'000), -1);
  EXPECT_EQ(board.read(PIN_BUSY), 0);
  board.write(PIN_CS, 1);
}

TEST_F(EitherBoardTest, CallsReachTheBoardInUse) {
  board.use(sim);
  EXPECT_EQ(board.setup(), 0);
  board.write(PIN_CS, 0);
  unsigned char byte = 0x12;
  EXPECT_EQ(board.spi_data_rw(0, &byte, 1), 1);
  board.delay_ms(10);
  EXPECT_EQ(sim.events().size(), 4u);
  EXPECT_EQ(sim.now_ns(), 10'000'000u + 2 * epdsim::kCallCostNs + sim.spi_byte_ns());
  board.use_none();
  board.write(PIN_CS, 1);
  EXPECT_EQ(sim.events().size(), 4u);
}

// The watch is asked at every read that finds the line high; once it says no, the line
// reads low and nothing reaches the board until it resumes.
TEST_F(EitherBoardTest, AWatchThatSaysNoEndsTheWaitAndStopsTheBoard) {
  epdtest::ScriptedBusy busy(epdtest::ScriptedBusy::kForever);
  sim.attach(&busy);
  board.use(sim);
  int asked = 0;
  board.watch([&] { return ++asked < 5; });

  int reads = 0;
  while (board.read(PIN_BUSY) != 0) {
    ++reads;
  }
  EXPECT_EQ(reads, 4);
  EXPECT_EQ(asked, 5);
  EXPECT_TRUE(board.stopped());

  const std::size_t events = sim.events().size();
  EXPECT_EQ(board.setup(), -1);
  board.write(PIN_RST, 0);
  EXPECT_EQ(board.read(PIN_BUSY), 0);
  EXPECT_EQ(sim.events().size(), events) << "a stopped board reaches nothing";
  EXPECT_EQ(asked, 5) << "nor asks the watch again";

  board.resume();
  board.watch({});
  EXPECT_EQ(board.read(PIN_BUSY), 1);
  EXPECT_EQ(sim.events().size(), events + 1);
  sim.attach(nullptr);
}

// At a speed above 0 the emulated board sleeps for real, in slices, asking the watch
// between them: a second of delay ends after the first slice, and so does a second of
// waiting for the panel, which moves the clock only as far as it slept.
TEST_F(EitherBoardTest, AWatchCutsTheEmulatedBoardsRealSleep) {
  epdsim::BoardSettings settings = recording();
  settings.speed = 1000;
  sim.reset(settings);
  board.use(sim);
  board.watch([] { return false; });
  const auto start = std::chrono::steady_clock::now();
  board.delay_ms(1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  EXPECT_TRUE(board.stopped());
  EXPECT_EQ(sim.now_ns(), 1'000'000u) << "a delay's time passes all the same";

  settings.speed = 1;
  sim.reset(settings);
  board.resume();
  sim.wait_until(1'000'000'000);
  EXPECT_TRUE(board.stopped());
  EXPECT_LT(sim.now_ns(), 500'000'000u);
  EXPECT_GT(sim.now_ns(), 0u);
}

}  // namespace

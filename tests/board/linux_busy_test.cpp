// The calm busy wait: a read of the busy line that follows a high read first waits up to
// 1 ms for the line's falling edge, so the driver's tight loop sleeps instead of spinning
// and still sees the end of busy within a millisecond.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/linux/gpio_line.h"
#include "tests/board/linux_fixture.h"

namespace {

using epdlinux::FakeKernel;
using epdlinux::kPiChip;

constexpr unsigned kBusyGpio = 24;
constexpr std::uint64_t kMs = 1'000'000;
constexpr long kMostReads = 1'000'000;  // a broken wait spins; it must still end

class BusyTest : public epdtest::LinuxBoardTest {
 protected:
  void SetUp() override {
    make_board();
    ASSERT_EQ(set_up_as_the_driver(), 0);
  }

  void busy_for(std::uint64_t ns) {
    kernel.drive_high_until(kPiChip, kBusyGpio, kernel.now_ns() + ns);
  }

  // Reads the busy line as the driver does, until it reads 0: the number of reads.
  long read_until_low() {
    long reads = 0;
    while (reads < kMostReads) {
      ++reads;
      if (board->read(PIN_BUSY) == 0) {
        break;
      }
    }
    return reads;
  }

  std::vector<FakeKernel::CallSeen> calls_since(std::size_t first) const {
    return {kernel.calls().begin() + static_cast<long>(first), kernel.calls().end()};
  }

  long polls_since(std::size_t first) const {
    const auto calls = calls_since(first);
    return std::count_if(calls.begin(), calls.end(),
                         [](const auto& c) { return c.kind == FakeKernel::Kind::kPoll; });
  }
};

TEST_F(BusyTest, ALowLineIsReadWithoutWaiting) {
  EXPECT_EQ(calls_of([&] {
              EXPECT_EQ(board->read(PIN_BUSY), 0);
              EXPECT_EQ(board->read(PIN_BUSY), 0);
            }),
            2);
}

TEST_F(BusyTest, TheFirstHighReadDoesNotWait) {
  busy_for(5 * kMs);
  const std::size_t first = kernel.calls().size();
  EXPECT_EQ(board->read(PIN_BUSY), 1);
  EXPECT_EQ(polls_since(first), 0);
}

TEST_F(BusyTest, EveryLaterHighReadWaitsAtMostOneMsForTheFall) {
  busy_for(5 * kMs);
  const std::uint64_t falls_at = kernel.now_ns() + 5 * kMs;
  const std::size_t first = kernel.calls().size();
  const long reads = read_until_low();
  EXPECT_LE(reads, 7);  // 5 ms of busy in waits of 1 ms
  EXPECT_EQ(polls_since(first), reads - 1) << "a wait before every read but the first";
  for (const FakeKernel::CallSeen& c : calls_since(first)) {
    if (c.kind == FakeKernel::Kind::kPoll) {
      EXPECT_LE(c.timeout_ms, epdlinux::kEdgeWaitMs);
    }
  }
  EXPECT_LE(kernel.now_ns(), falls_at + 1 * kMs) << "the end of busy is seen within 1 ms";
}

TEST_F(BusyTest, AFallWithinTheWaitEndsItAtTheEdge) {
  busy_for(kMs / 4);
  const std::uint64_t falls_at = kernel.now_ns() + kMs / 4;
  EXPECT_EQ(board->read(PIN_BUSY), 1);
  const std::size_t first = kernel.calls().size();
  EXPECT_EQ(board->read(PIN_BUSY), 0);
  EXPECT_LE(kernel.now_ns(), falls_at + 3 * FakeKernel::kCallNs);
  const auto calls = calls_since(first);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].kind, FakeKernel::Kind::kPoll);
  EXPECT_EQ(calls[1].kind, FakeKernel::Kind::kRead) << "the edge event is drained";
  EXPECT_EQ(calls[2].kind, FakeKernel::Kind::kIoctl);
}

// A spell that ended while nobody waited leaves its edge event queued: it may end one wait
// early, but no more, as the wait drains the events.
TEST_F(BusyTest, EdgesOfAnEarlierSpellDoNotMakeTheWaitSpin) {
  busy_for(kMs / 2);
  board->delay_ms(1);
  busy_for(20 * kMs);
  EXPECT_LE(read_until_low(), 23);
}

}  // namespace

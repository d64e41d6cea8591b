// The Linux backend at run time: chip select in both set-ups, the level cache, transfers
// and delays.
#include <gtest/gtest.h>

#include <linux/spi/spidev.h>
#include <cerrno>

#include "tests/board/linux_fixture.h"

namespace {

using epdlinux::FakeKernel;
using epdlinux::kPiChip;
using epdtest::FreeCsTest;
using epdtest::LinuxBoardTest;

// Set-up on a Pi whose SPI controller holds GPIO 8. The calls made by set-up are over before a
// test starts counting.
class ControllerCsTest : public LinuxBoardTest {
 protected:
  void SetUp() override {
    make_board();
    ASSERT_EQ(set_up_as_the_driver(), 0);
  }
};

// The same set-up with GPIO 8 free. A test that must change the machine before set-up uses
// FreeCsTest directly, as the holder is asked for only once the board is set up.
class DrivenCsTest : public FreeCsTest {
 protected:
  void SetUp() override {
    make_board();
    ASSERT_EQ(set_up_as_the_driver(), 0);
  }
};

TEST_F(ControllerCsTest, ChipSelectWritesMakeNoSystemCall) {
  EXPECT_EQ(calls_of([&] {
              board->write(PIN_CS, 1);
              board->write(PIN_CS, 0);
              board->write(PIN_CS, 1);
            }),
            0);
  // The fake kernel gives -1 for a line that nobody requested through it.
  EXPECT_EQ(kernel.level(kPiChip, 8), -1) << "GPIO 8 stays the controller's";
}

TEST_F(DrivenCsTest, ChipSelectIsDrivenAsAsked) {
  // The line was requested high, so going low is a change and costs exactly one call.
  EXPECT_EQ(calls_of([&] { board->write(PIN_CS, 0); }), 1);
  EXPECT_EQ(kernel.level(kPiChip, 8), 0);
  board->write(PIN_CS, 1);
  EXPECT_EQ(kernel.level(kPiChip, 8), 1);
}

// When the kernel cannot say who holds GPIO 8, the backend takes the line as free and drives
// it: taken as the controller's, nobody would drive it and the panel would ignore every byte.
TEST_F(FreeCsTest, ChipSelectIsDrivenWhenNobodyCanSayWhoHoldsIt) {
  // Injected before the board is made, so that set-up itself meets the failure.
  kernel.fail_ioctl(GPIO_V2_GET_LINEINFO_IOCTL, EIO);
  make_board();
  ASSERT_EQ(set_up_as_the_driver(), 0);
  EXPECT_EQ(board->chip_select(), epdlinux::Board::ChipSelect::kDriven);
  board->write(PIN_CS, 0);
  EXPECT_EQ(kernel.level(kPiChip, 8), 0);
  board->write(PIN_CS, 1);
  EXPECT_EQ(kernel.level(kPiChip, 8), 1);
}

TEST_F(ControllerCsTest, WritesThatChangeNothingMakeNoSystemCall) {
  EXPECT_EQ(calls_of([&] { board->write(PIN_DC, 1); }), 0) << "outputs start high";
  EXPECT_EQ(calls_of([&] { board->write(PIN_DC, 0); }), 1);
  EXPECT_EQ(calls_of([&] { board->write(PIN_DC, 0); }), 0);
  // The level is reduced to 0 or 1 before it is compared and kept: 7 after 0 is a change, and the
  // 1 that follows it is none.
  EXPECT_EQ(calls_of([&] { board->write(PIN_DC, 7); }), 1) << "any non-zero level is high";
  EXPECT_EQ(kernel.level(kPiChip, 25), 1);
  EXPECT_EQ(calls_of([&] { board->write(PIN_DC, 1); }), 0);
}

TEST_F(ControllerCsTest, AFailedWriteIsTriedAgain) {
  kernel.fail_ioctl(GPIO_V2_LINE_SET_VALUES_IOCTL, EIO);
  board->write(PIN_RST, 0);
  // An error of 0 takes the injected failure away. Had the failed write been cached as low, the
  // next one would be skipped and the reset line would stay high.
  kernel.fail_ioctl(GPIO_V2_LINE_SET_VALUES_IOCTL, 0);
  EXPECT_EQ(calls_of([&] { board->write(PIN_RST, 0); }), 1);
  EXPECT_EQ(kernel.level(kPiChip, 17), 0);
}

// With one cached level for all lines, the low on reset would hide the low on data/command, and
// this count would be 0.
TEST_F(ControllerCsTest, EachLineKeepsItsOwnLevel) {
  board->write(PIN_RST, 0);
  EXPECT_EQ(calls_of([&] { board->write(PIN_DC, 0); }), 1);
  EXPECT_EQ(kernel.level(kPiChip, 17), 0);
  EXPECT_EQ(kernel.level(kPiChip, 25), 0);
}

TEST_F(ControllerCsTest, TransferSendsInPlaceAndGivesTheByteCount) {
  unsigned char bytes[] = {0x12, 0x34};
  EXPECT_EQ(board->spi_data_rw(EPD_SPI_CHANNEL, bytes, 2), 2);
  ASSERT_EQ(kernel.transfers().size(), 1u);
  const FakeKernel::TransferSeen& t = kernel.transfers()[0];
  EXPECT_EQ(t.sent, (std::vector<unsigned char>{0x12, 0x34}));
  EXPECT_EQ(t.len, 2u);
  // In a spidev transfer a zero speed or word size means the device's default, so spi_setup must
  // have set both.
  EXPECT_EQ(t.speed_hz, 0u) << "the device's own clock, set at set-up";
  EXPECT_EQ(t.bits_per_word, 0u) << "the device's own word size";
  EXPECT_EQ(bytes[0], FakeKernel::kMiso) << "the bytes received land in the buffer";
  EXPECT_EQ(bytes[1], FakeKernel::kMiso);
}

TEST_F(ControllerCsTest, TransfersOnAnotherChannelDoNothing) {
  unsigned char byte = 0x12;
  // Only the driver's channel was set up; a call for another one is turned away before the kernel
  // and leaves the buffer alone.
  EXPECT_EQ(calls_of([&] { EXPECT_EQ(board->spi_data_rw(1, &byte, 1), -1); }), 0);
  EXPECT_EQ(byte, 0x12);
}

TEST_F(ControllerCsTest, DelaySleepsOnTheMonotonicClock) {
  const std::uint64_t before = kernel.now_ns();
  board->delay_ms(10);
  // 10 ms is 10,000,000 ns. The delay may never be shorter, and may run over by less than 100,000
  // ns.
  EXPECT_GE(kernel.now_ns() - before, 10'000'000u);
  EXPECT_LT(kernel.now_ns() - before, 10'100'000u);
  EXPECT_EQ(kernel.calls().back().kind, FakeKernel::Kind::kSleep);
}

}  // namespace

// Every way the Linux backend's devices can fail: one line on standard error naming the
// device, the error and the likely fix; a negative set-up result where the chip cannot be
// had; and later calls that do nothing harmful (a busy read that cannot reach its line
// reads 0, so the driver never hangs).
#include <gtest/gtest.h>

#include <linux/spi/spidev.h>

#include <cerrno>
#include <functional>
#include <limits>

#include "tests/board/linux_fixture.h"

namespace {

using epdlinux::Board;
using epdlinux::FakeKernel;
using epdlinux::kPiChip;

// The largest 64-bit time, so a line driven high until then stays high for the whole test and a
// read of 0 cannot be its real level.
constexpr std::uint64_t kForever = std::numeric_limits<std::uint64_t>::max();

void pi(FakeKernel& kernel) {
  epdlinux::add_raspberry_pi(kernel, true);
}

// Leaves GPIO 8 unheld, so the backend has to request and drive chip select itself.
void pi_with_free_cs(FakeKernel& kernel) {
  epdlinux::add_raspberry_pi(kernel, false);
}

// One row of the table: a machine, the settings, and what the set-up calls must return and print.
// The rows fill it by position, so the order of the fields matters; a row may leave out the last
// one.
struct Failure {
  const char* name;
  std::function<void(FakeKernel&)> machine;  // a Pi, and what goes wrong on it
  epdlinux::Settings settings;
  int setup_result;
  // Expected from spi_setup, apart from setup_result: with no Pi chip, setup gives -1 while the
  // SPI device still opens and gives 0.
  int spi_result;
  // Each failure line on standard error, as the fragments it holds.
  std::vector<std::vector<std::string>> lines;
  // When false, the value read is simply not checked; it does not promise a 1.
  bool busy_reads_zero = false;  // the busy line could not be had
};

std::vector<Failure> failures() {
  return {
      {"no Pi chip",
       [](FakeKernel& k) {
         // This label is none of the three the backend looks for. The SPI device is added all the
         // same, so that only the GPIO side fails.
         k.add_chip("/dev/gpiochip0", "gpiochip0", "some-expander", 8);
         k.add_spi_device("/dev/spidev0.0");
       },
       {},
       -1,
       0,
       {{"no GPIO chip labelled pinctrl-rp1, pinctrl-bcm2711 or pinctrl-bcm2835", "EPD_GPIOCHIP"}},
       true},
      {"chip refused",
       [](FakeKernel& k) {
         // The rows build a whole Pi first and then break one thing, so each line printed has a
         // single cause.
         pi(k);
         k.fail_open("/dev/gpiochip0", EACCES);
       },
       {},
       -1,
       0,
       {{"cannot open /dev/gpiochip0: Permission denied", "gpio group"}},
       true},
      {"named chip missing",
       pi,
       epdtest::with_chip("/dev/gpiochip9"),
       -1,
       0,
       {{"cannot open /dev/gpiochip9: No such file or directory", "EPD_GPIOCHIP"}},
       true},
      {"named label missing",
       pi,
       epdtest::with_chip("pinctrl-none"),
       -1,
       0,
       {{"no GPIO chip named or labelled pinctrl-none", "EPD_GPIOCHIP"}},
       true},
      {"not a GPIO chip",
       [](FakeKernel& k) {
         pi(k);
         k.fail_ioctl(GPIO_GET_CHIPINFO_IOCTL, ENOTTY);
       },
       epdtest::with_chip("/dev/gpiochip0"),
       -1,
       0,
       {{"cannot read the chip information of /dev/gpiochip0: Inappropriate ioctl",
         "EPD_GPIOCHIP"}},
       true},
      {"line holder unknown",
       [](FakeKernel& k) {
         // Chip select must be free here. With no answer about the holder the backend requests
         // GPIO 8 itself, and on pi() the controller already holds that line.
         pi_with_free_cs(k);
         k.fail_ioctl(GPIO_V2_GET_LINEINFO_IOCTL, EIO);
       },
       {},
       0,
       0,
       {{"cannot ask who holds GPIO 8 on /dev/gpiochip0 (pinctrl-bcm2711): Input/output error"}}},
      {"line claimed",
       [](FakeKernel& k) {
         pi(k);
         // GPIO 25 is the data/command line, board library pin 6. Only its request fails, so
         // set-up still returns 0 and the busy line still works.
         k.hold_line(kPiChip, 25, "other-program");
       },
       {},
       0,
       0,
       {{"cannot request GPIO 25 (board library pin 6) on /dev/gpiochip0: Device or resource busy",
         "GPIO 25 is already claimed by another program or an overlay"}}},
      {"kernel before 5.10",
       [](FakeKernel& k) {
         pi(k);
         // Every line request fails, so there is one report per line, in the order of the pin_mode
         // calls: reset, data/command, busy. Chip select is missing from the list because the
         // controller holds it and it is never requested.
         k.fail_ioctl(GPIO_V2_GET_LINE_IOCTL, ENOTTY);
       },
       {},
       0,
       0,
       {{"cannot request GPIO 17 (board library pin 0)", "Inappropriate ioctl", "Linux 5.10"},
        {"cannot request GPIO 25 (board library pin 6)", "Linux 5.10"},
        {"cannot request " EPD_BUSY_LINE_NAME, "Linux 5.10"}},
       true},
      {"pull refused",
       [](FakeKernel& k) {
         pi(k);
         // The busy line has been requested by the time its pull is set, so only the pull is lost
         // and the line can still be read. That is why this row leaves busy_reads_zero false.
         k.fail_ioctl(GPIO_V2_LINE_SET_CONFIG_IOCTL, EINVAL);
       },
       {},
       0,
       0,
       {{"cannot configure " EPD_BUSY_LINE_NAME " on /dev/gpiochip0: Invalid argument"}}},
      {"SPI not enabled",
       [](FakeKernel& k) { k.add_chip(kPiChip, "gpiochip0", "pinctrl-bcm2711", 58); },
       {},
       0,
       -1,
       {{"cannot open /dev/spidev0.0: No such file or directory", "raspi-config", "dtparam=spi=on",
         "EPD_SPIDEV"}}},
      {"SPI refused",
       [](FakeKernel& k) {
         pi(k);
         k.fail_open("/dev/spidev0.0", EACCES);
       },
       {},
       0,
       -1,
       {{"cannot open /dev/spidev0.0: Permission denied", "spi group"}}},
      {"SPI mode refused",
       [](FakeKernel& k) {
         pi(k);
         // This row and the next two each refuse one setting of a device that did open; any one of
         // them is enough to make spi_setup return -1.
         k.fail_ioctl(SPI_IOC_WR_MODE, EINVAL);
       },
       {},
       0,
       -1,
       {{"cannot set SPI mode 0 on /dev/spidev0.0: Invalid argument", "EPD_SPIDEV"}}},
      {"SPI word size refused",
       [](FakeKernel& k) {
         pi(k);
         k.fail_ioctl(SPI_IOC_WR_BITS_PER_WORD, EINVAL);
       },
       {},
       0,
       -1,
       {{"cannot set 8-bit words on /dev/spidev0.0: Invalid argument"}}},
      {"SPI clock refused",
       [](FakeKernel& k) {
         pi(k);
         k.fail_ioctl(SPI_IOC_WR_MAX_SPEED_HZ, EINVAL);
       },
       {},
       0,
       -1,
       {{"cannot set the SPI clock to 8000000 Hz on /dev/spidev0.0: Invalid argument"}}},
  };
}

// The lines on standard error that are not the set-up's word on chip select.
std::vector<std::string> failure_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // Set-up also says who drives chip select, which is no failure. A failure line holding these
    // words would be dropped too, so the table cannot expect one.
    if (line.find("chip select") == std::string::npos) {
      out.push_back(line);
    }
  }
  return out;
}

// The driver's calls for a command byte, a data byte and a busy wait's read.
int run_a_little(Board& board) {
  for (int dc : {EPD_DC_COMMAND, EPD_DC_DATA}) {
    board.write(PIN_CS, 1);
    board.write(PIN_CS, 0);
    board.write(PIN_DC, dc);
    // Set anew in each round, because a transfer writes the received byte back over the buffer.
    unsigned char byte = 0x12;
    board.spi_data_rw(EPD_SPI_CHANNEL, &byte, 1);
    board.write(PIN_CS, 1);
  }
  // Outputs start high, so going low is a real change that the level cache does not swallow.
  board.write(PIN_RST, 0);
  return board.read(PIN_BUSY);
}

TEST(LinuxFailures, EachIsOneLineAndLeavesHarmlessCalls) {
  for (const Failure& f : failures()) {
    SCOPED_TRACE(f.name);
    // The kernel and the reports are declared before the board, so they outlive it and are still
    // there when it closes its descriptors.
    FakeKernel kernel;
    f.machine(kernel);
    std::ostringstream reports;
    Board board(kernel, f.settings, reports);

    // The calls go on after a failed setup on purpose: the line count below then also shows that
    // pin_mode and pull_up_dn add nothing of their own.
    EXPECT_EQ(board.setup(), f.setup_result);
    board.pin_mode(PIN_CS, BOARD_OUTPUT);
    board.pin_mode(PIN_RST, BOARD_OUTPUT);
    board.pin_mode(PIN_DC, BOARD_OUTPUT);
    board.pin_mode(PIN_BUSY, BOARD_INPUT);
    board.pull_up_dn(PIN_BUSY, BOARD_PUD_DOWN);
    EXPECT_EQ(board.spi_setup(EPD_SPI_CHANNEL, EPD_SPI_CLOCK_HZ), f.spi_result);

    const std::vector<std::string> lines = failure_lines(reports.str());
    // Has to stop the test on a mismatch, since the loop below uses the same index for both lists.
    ASSERT_EQ(lines.size(), f.lines.size()) << reports.str();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix.
      EXPECT_EQ(lines[i].rfind("epd-linux: ", 0), 0u) << lines[i];
      for (const std::string& fragment : f.lines[i]) {
        EXPECT_NE(lines[i].find(fragment), std::string::npos) << lines[i];
      }
    }

    // With the line held high, a 0 from the read must come from the backend's fallback and not
    // from the wire.
    kernel.drive_high_until(kPiChip, 24, kForever);
    const std::size_t said = reports.str().size();
    const int busy = run_a_little(board);
    EXPECT_EQ(reports.str().size(), said) << "later calls say nothing more";
    if (f.busy_reads_zero) {
      EXPECT_EQ(busy, 0) << "a busy line that could not be had never holds the driver";
    }
    // Without a chip there is nothing to request lines from, so even the pin_mode calls must not
    // have reached the kernel.
    if (f.setup_result < 0) {
      EXPECT_TRUE(kernel.line_requests().empty());
    }
    if (f.spi_result < 0) {
      unsigned char byte = 0x12;
      // Counted just before the transfer, to show that the -1 is given without asking the kernel.
      long calls = kernel.system_calls();
      EXPECT_EQ(board.spi_data_rw(EPD_SPI_CHANNEL, &byte, 1), -1);
      EXPECT_EQ(kernel.system_calls(), calls);
    }
  }
}

TEST(LinuxFailures, AClaimedLineIsLeftAlone) {
  FakeKernel kernel;
  pi(kernel);
  kernel.hold_line(kPiChip, 25, "other-program");
  std::ostringstream reports;
  Board board(kernel, {}, reports);
  board.setup();
  board.pin_mode(PIN_DC, BOARD_OUTPUT);
  const long calls = kernel.system_calls();
  // Outputs start high, so on a line the board did get this write would cost one system call.
  board.write(PIN_DC, 0);
  EXPECT_EQ(kernel.system_calls(), calls);
}

TEST(LinuxFailures, AFailedSpiSetUpClosesTheDevice) {
  FakeKernel kernel;
  pi(kernel);
  // The clock can only be refused once the device is open. As setup is never called, that device
  // is the only descriptor that could be left over.
  kernel.fail_ioctl(SPI_IOC_WR_MAX_SPEED_HZ, EINVAL);
  std::ostringstream reports;
  Board board(kernel, {}, reports);
  board.spi_setup(EPD_SPI_CHANNEL, EPD_SPI_CLOCK_HZ);
  EXPECT_EQ(kernel.open_descriptors(), 0);
}

// Failures of a running program: each device says so once, not once per byte.
class RunningFailureTest : public epdtest::LinuxBoardTest {
 protected:
  // Set-up succeeds on a sound machine and each test injects its failure afterwards. Clearing the
  // reports drops the chip-select line, so the tests count from zero.
  void SetUp() override {
    make_board();
    ASSERT_EQ(set_up_as_the_driver(), 0);
    reports.str("");
  }
};

TEST_F(RunningFailureTest, TransfersThatFailAreReportedOnce) {
  kernel.fail_ioctl(SPI_IOC_MESSAGE(1), EIO);
  unsigned char byte = 0x12;
  EXPECT_EQ(board->spi_data_rw(EPD_SPI_CHANNEL, &byte, 1), -1);
  EXPECT_EQ(board->spi_data_rw(EPD_SPI_CHANNEL, &byte, 1), -1);
  const std::vector<std::string> lines = report_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("cannot transfer on /dev/spidev0.0: Input/output error"),
            std::string::npos)
      << lines[0];
  // The device answered, so it is the right one: the advice is the wiring and the clock.
  EXPECT_NE(lines[0].find("check the SPI wiring"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("slower SPI clock"), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].find("wrong device"), std::string::npos) << lines[0];
}

TEST_F(RunningFailureTest, WritesThatFailAreReportedOncePerLine) {
  kernel.fail_ioctl(GPIO_V2_LINE_SET_VALUES_IOCTL, EIO);
  board->write(PIN_DC, 0);
  // A failed write is not remembered as done, so this one reaches the kernel and fails again, yet
  // adds no line. The reset line below has its own first report, which makes two.
  board->write(PIN_DC, 0);
  board->write(PIN_RST, 0);
  const std::vector<std::string> lines = report_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("cannot drive GPIO 25 (board library pin 6)"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("cannot drive GPIO 17 (board library pin 0)"), std::string::npos)
      << lines[1];
}

TEST_F(RunningFailureTest, AReadThatFailsReadsZero) {
  // The line is really high, which the driver would take as busy; the failed read must give 0 all
  // the same, or a wait would never end.
  kernel.drive_high_until(kPiChip, 24, kForever);
  kernel.fail_ioctl(GPIO_V2_LINE_GET_VALUES_IOCTL, EIO);
  EXPECT_EQ(board->read(PIN_BUSY), 0);
  EXPECT_EQ(board->read(PIN_BUSY), 0);
  const std::vector<std::string> lines = report_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("cannot read " EPD_BUSY_LINE_NAME), std::string::npos) << lines[0];
}

TEST_F(RunningFailureTest, PinsOffThePanelAreLeftAloneWithOneLine) {
  const long calls = kernel.system_calls();
  board->pin_mode(3, BOARD_OUTPUT);
  // Here the pin is a good one and the pull value is not. The four calls of this test give two
  // lines in all and no system call.
  board->pull_up_dn(PIN_BUSY, 7);
  board->write(3, 1);
  EXPECT_EQ(board->read(3), 0);
  EXPECT_EQ(kernel.system_calls(), calls);
  EXPECT_EQ(report_lines().size(), 2u);
}

}  // namespace

// The Linux backend's set-up: which GPIO chip, which lines with which flags, the SPI
// device's settings, and who frames chip select.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/board/linux_fixture.h"

namespace {

using epdlinux::Board;
using epdlinux::FakeKernel;
using epdtest::FreeCsTest;
using epdtest::LinuxBoardTest;

constexpr std::uint64_t kOutput = GPIO_V2_LINE_FLAG_OUTPUT;
// The busy line is requested with falling-edge detection, since its drop from high to low is the
// end of a busy period.
constexpr std::uint64_t kInputOnFalling = GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_EDGE_FALLING;
constexpr std::uint64_t kPullDown = GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN;

// A machine of chips alone, as a kind of board lays them out.
struct ChipLayout {
  const char* board;
  // The position in the list is the chip's number, so a nullptr leaves that number without a
  // device.
  std::vector<const char*> labels;  // of /dev/gpiochip0, 1, ...; nullptr for none
  std::string expected;             // the chip the board takes
};

TEST(LinuxChip, IsFoundByThePiLabels) {
  const ChipLayout layouts[] = {
      {"Pi 4", {"pinctrl-bcm2711", "raspberrypi-exp-gpio"}, "/dev/gpiochip0"},
      {"Pi 5",
       {"soc-gpio-0", "soc-gpio-1", "soc-gpio-2", "soc-gpio-3", "pinctrl-rp1"},
       "/dev/gpiochip4"},
      {"earlier Pi", {"pinctrl-bcm2835", "raspberrypi-exp-gpio"}, "/dev/gpiochip0"},
      {"gap in the numbers", {nullptr, "some-expander", "pinctrl-bcm2711"}, "/dev/gpiochip2"},
  };
  for (const ChipLayout& layout : layouts) {
    SCOPED_TRACE(layout.board);
    FakeKernel kernel;
    for (std::size_t i = 0; i < layout.labels.size(); ++i) {
      // In the gap layout number 0 does not exist and number 1 is no Pi chip, so the search has to
      // go past both to reach /dev/gpiochip2.
      if (layout.labels[i]) {
        const std::string n = std::to_string(i);
        kernel.add_chip("/dev/gpiochip" + n, "gpiochip" + n, layout.labels[i], 58);
      }
    }
    std::ostringstream reports;
    Board board(kernel, {}, reports);
    EXPECT_EQ(board.setup(), 0);
    // On the Pi 5 layout four other chips come before the right one; only the descriptor of the
    // chip taken may stay open.
    EXPECT_EQ(kernel.open_descriptors(), 1) << "the chips looked at and not taken are closed";
    board.pin_mode(PIN_RST, BOARD_OUTPUT);
    // Outputs are requested high, so a 1 here shows which chip the request went to.
    EXPECT_EQ(kernel.level(layout.expected, 17), 1) << "the reset line is requested there";
    EXPECT_NE(reports.str().find(layout.expected), std::string::npos) << reports.str();
  }
}

TEST(LinuxChip, IsTheOneTheSettingNames) {
  // The same chip by path, by name and by label.
  for (const char* setting : {"/dev/gpiochip1", "gpiochip1", "hat-gpio"}) {
    SCOPED_TRACE(setting);
    FakeKernel kernel;
    // This chip has a Pi label and would be taken without a setting, so the checks below show that
    // the setting wins.
    kernel.add_chip(epdlinux::kPiChip, "gpiochip0", "pinctrl-bcm2711", 58);
    kernel.add_chip("/dev/gpiochip1", "gpiochip1", "hat-gpio", 32);
    std::ostringstream reports;
    Board board(kernel, epdtest::with_chip(setting), reports);
    EXPECT_EQ(board.setup(), 0);
    board.pin_mode(PIN_RST, BOARD_OUTPUT);
    EXPECT_EQ(kernel.level("/dev/gpiochip1", 17), 1);
    EXPECT_EQ(kernel.level(epdlinux::kPiChip, 17), -1);
  }
}

// The request of one line, as the fake kernel kept it.
struct Requested {
  unsigned gpio;
  std::uint64_t flags;
};

std::vector<Requested> requested(const FakeKernel& kernel) {
  std::vector<Requested> out;
  for (const gpio_v2_line_request& r : kernel.line_requests()) {
    // The first offset is enough because the backend requests each line on its own. The flags are
    // those of the request; a later change of pull shows up in line_configs instead.
    out.push_back({r.offsets[0], r.config.flags});
  }
  return out;
}

// Compares order as well as content. The ASSERT leaves only this helper, so the calling test
// carries on after a mismatch in size.
void expect_requests(const FakeKernel& kernel, const std::vector<Requested>& expected) {
  const std::vector<Requested> seen = requested(kernel);
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].gpio, expected[i].gpio) << "request " << i;
    EXPECT_EQ(seen[i].flags, expected[i].flags) << "request " << i;
  }
}

TEST_F(LinuxBoardTest, RequestsTheLinesAtTheirGpioNumbers) {
  make_board();
  ASSERT_EQ(set_up_as_the_driver(), 0);
  // Pin 10, chip select, belongs to the SPI controller here and is not requested.
  expect_requests(kernel, {{17, kOutput}, {25, kOutput}, {24, kInputOnFalling}});
  // The driver sets the pull after the line is requested, so it arrives as one change of
  // configuration.
  ASSERT_EQ(kernel.line_configs().size(), 1u);
  // A new configuration replaces the old one whole, so it has to repeat the input and edge flags;
  // the pull alone would lose them.
  EXPECT_EQ(kernel.line_configs()[0].config.flags, kInputOnFalling | kPullDown);
}

TEST_F(LinuxBoardTest, RequestsNameTheirUserAndStartOutputsHigh) {
  make_board();
  set_up_as_the_driver();
  for (const gpio_v2_line_request& r : kernel.line_requests()) {
    SCOPED_TRACE(r.offsets[0]);
    EXPECT_EQ(r.num_lines, 1u);
    EXPECT_STREQ(r.consumer, "epd-panel");
    // Only outputs carry an attribute, the starting level. Bit 0 of the mask and of the values
    // stands for the request's first line, so 1 and 1 mean that this line starts high.
    if (r.config.flags & GPIO_V2_LINE_FLAG_OUTPUT) {
      ASSERT_EQ(r.config.num_attrs, 1u);
      EXPECT_EQ(r.config.attrs[0].attr.id, GPIO_V2_LINE_ATTR_ID_OUTPUT_VALUES);
      EXPECT_EQ(r.config.attrs[0].mask, 1u);
      EXPECT_EQ(r.config.attrs[0].attr.values, 1u);
    } else {
      EXPECT_EQ(r.config.num_attrs, 0u);
    }
  }
}

TEST_F(LinuxBoardTest, ClosesEveryDescriptorWhenItGoes) {
  make_board();
  set_up_as_the_driver();
  EXPECT_EQ(kernel.open_descriptors(), 5);  // the chip, three lines, the SPI device
  // Destroys the board while the kernel, a member of the fixture, lives on to be asked.
  board.reset();
  EXPECT_EQ(kernel.open_descriptors(), 0);
}

TEST_F(LinuxBoardTest, PullsApplyToAnInputRequestedLater) {
  make_board();
  board->setup();
  // There is no line to configure yet, so the pull is kept and goes into the request that pin_mode
  // makes. The only line_configs entry then comes from the second pull.
  board->pull_up_dn(PIN_BUSY, BOARD_PUD_UP);
  board->pin_mode(PIN_BUSY, BOARD_INPUT);
  expect_requests(kernel, {{24, kInputOnFalling | GPIO_V2_LINE_FLAG_BIAS_PULL_UP}});
  // Turning the pull off is sent as an explicit flag, not as the mere absence of the other two.
  board->pull_up_dn(PIN_BUSY, BOARD_PUD_OFF);
  ASSERT_EQ(kernel.line_configs().size(), 1u);
  EXPECT_EQ(kernel.line_configs()[0].config.flags,
            kInputOnFalling | GPIO_V2_LINE_FLAG_BIAS_DISABLED);
}

TEST_F(LinuxBoardTest, SpiDeviceRunsInModeZeroAtTheClockAskedFor) {
  make_board();
  // Works without setup: the SPI device does not depend on a GPIO chip having been found.
  EXPECT_EQ(board->spi_setup(EPD_SPI_CHANNEL, EPD_SPI_CLOCK_HZ), 0);
  EXPECT_EQ(kernel.spi_settings().mode, 0);
  EXPECT_EQ(kernel.spi_settings().bits_per_word, 8);
  EXPECT_EQ(kernel.spi_settings().speed_hz, EPD_SPI_CLOCK_HZ);
}

// The paths opened, in order.
std::vector<std::string> opened(const FakeKernel& kernel) {
  std::vector<std::string> out;
  // Picks the opens out of all the calls seen, so a device tried and given up would show as well.
  for (const FakeKernel::CallSeen& c : kernel.calls()) {
    if (c.kind == FakeKernel::Kind::kOpen) {
      out.push_back(c.path);
    }
  }
  return out;
}

TEST(LinuxSpi, DeviceIsTheChannelsUnlessTheSettingNamesOne) {
  struct Case {
    int channel;
    std::string setting;
    std::string path;
  };
  const Case cases[] = {
      {0, "", "/dev/spidev0.0"},
      {1, "", "/dev/spidev0.1"},
      {0, "/dev/spidev1.0", "/dev/spidev1.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FakeKernel kernel;
    // Only the expected device exists, and the check below wants exactly one open, so trying other
    // paths first would fail the test.
    kernel.add_spi_device(c.path);
    std::ostringstream reports;
    Board board(kernel, epdtest::with_spi_device(c.setting), reports);
    EXPECT_EQ(board.spi_setup(c.channel, EPD_SPI_CLOCK_HZ), 0);
    EXPECT_EQ(opened(kernel), std::vector<std::string>{c.path});
  }
}

TEST_F(LinuxBoardTest, SaysOnceThatTheSpiControllerFramesChipSelect) {
  make_board();
  set_up_as_the_driver();
  EXPECT_EQ(board->chip_select(), Board::ChipSelect::kController);
  // Comparing the whole list also proves that set-up printed nothing else.
  EXPECT_EQ(report_lines(), std::vector<std::string>{
                                "epd-linux: /dev/gpiochip0 (pinctrl-bcm2711): GPIO 8 is held by "
                                "\"spi0 CS0\": the SPI controller frames every byte with it "
                                "(hardware chip select)"});
}

TEST_F(FreeCsTest, SaysOnceThatItDrivesAFreeChipSelect) {
  make_board();
  set_up_as_the_driver();
  EXPECT_EQ(board->chip_select(), Board::ChipSelect::kDriven);
  EXPECT_EQ(report_lines(),
            std::vector<std::string>{"epd-linux: /dev/gpiochip0 (pinctrl-bcm2711): GPIO 8 is "
                                     "free (as with the spi0-0cs overlay): this program drives "
                                     "chip select"});
  // Chip select comes first because the driver's set-up configures that pin first.
  expect_requests(kernel, {{8, kOutput}, {17, kOutput}, {25, kOutput}, {24, kInputOnFalling}});
}

TEST(LinuxSettings, ComeFromTheEnvironment) {
  // The last argument makes setenv replace a value that the user's shell may already have set.
  setenv("EPD_GPIOCHIP", "pinctrl-rp1", 1);
  setenv("EPD_SPIDEV", "/dev/spidev1.0", 1);
  setenv("EPD_TRACE", "run.trace", 1);
  const epdlinux::Settings s = epdlinux::Settings::from_environment();
  // Removed before the checks, so that other tests in this process do not see them. The settings
  // must therefore hold their own copies.
  unsetenv("EPD_GPIOCHIP");
  unsetenv("EPD_SPIDEV");
  unsetenv("EPD_TRACE");
  EXPECT_EQ(s.chip, "pinctrl-rp1");
  EXPECT_EQ(s.spi_device, "/dev/spidev1.0");
  EXPECT_EQ(s.trace_path, "run.trace");
}

}  // namespace

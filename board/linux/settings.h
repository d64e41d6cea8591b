// What a panel owner can tell the Linux backend: which GPIO chip and SPI device to use, and
// where to write a trace. Read from the environment by the board that the C calls reach;
// set directly by the tests.
#pragma once

#include <string>

namespace epdlinux {

inline constexpr const char* kChipVariable = "EPD_GPIOCHIP";
inline constexpr const char* kSpiVariable = "EPD_SPIDEV";

struct Settings {
  // EPD_GPIOCHIP: a chip's path (/dev/gpiochip4), or its name (gpiochip4) or label; empty:
  // the Pi's own chip, found by its label.
  std::string chip;
  // EPD_SPIDEV: the SPI device; empty: /dev/spidev0.N for channel N.
  std::string spi_device;
  // EPD_TRACE: every board call to this file.
  std::string trace_path;

  static Settings from_environment();
};

}  // namespace epdlinux

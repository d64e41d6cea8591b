// What a panel owner can do about a failed open or set-up, by device and error: the second
// half of every failure line.
#pragma once

#include <string>

namespace epdlinux {

// Opening or asking a GPIO chip.
std::string chip_fix(int error);
// Requesting or configuring the line of `gpio`.
std::string line_fix(int error, unsigned gpio);
// Opening or configuring the SPI device.
std::string spi_fix(int error);

}  // namespace epdlinux

// What stands between the emulated board and a device on its lines, seen from both sides:
// the board tells the device of every line change and SPI byte and asks it for the lines it
// drives (Device), and the device reads the board's clock (Clock). Neither side needs the
// other's class.
#pragma once

#include <cstdint>

namespace epdsim {

// Something wired to the board's lines: the emulated panel, or a test's stand-in for it.
class Device {
 public:
  virtual ~Device() = default;
  virtual void line_written(int pin, int level, std::uint64_t now_ns) = 0;
  virtual std::uint8_t spi_byte(std::uint8_t mosi, std::uint64_t now_ns) = 0;
  // The level the device drives on `pin`, or -1 where it leaves the pin alone.
  virtual int line_level(int pin, std::uint64_t now_ns) = 0;
};

// The board's clock as a device reads it: virtual time, and the time one SPI byte takes at
// the link's clock. A device that holds the caller (a program reading the busy line spins
// until it falls) moves the clock on to when it lets go.
class Clock {
 public:
  virtual std::uint64_t now_ns() const = 0;
  virtual std::uint64_t spi_byte_ns() const = 0;
  // Moves the clock forward to `t` (never back), sleeping for real the scaled remainder
  // when the board runs at a speed above 0.
  virtual void wait_until(std::uint64_t t) = 0;

 protected:
  ~Clock() = default;
};

}  // namespace epdsim

// The panel's SPI device through spidev: mode 0, eight-bit words, the clock it was set up
// with, and full-duplex transfers in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/linux/descriptor.h"
#include "board/linux/diagnostics.h"

namespace epdlinux {

class SpiDevice {
 public:
  // The device at `path`, configured; nothing, with one line on `diagnostics`, when it cannot be
  // opened or configured.
  static std::optional<SpiDevice> open(Kernel& kernel, const std::string& path,
                                       std::uint32_t clock_hz, Diagnostics& diagnostics);

  const std::string& path() const { return path_; }

  // Sends the `len` bytes at `data` and leaves the bytes received meanwhile in their place:
  // the byte count, or -errno.
  int transfer(unsigned char* data, int len);

 private:
  SpiDevice(Descriptor fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

  Descriptor fd_;
  std::string path_;
};

}  // namespace epdlinux

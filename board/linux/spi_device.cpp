/*
 * Opens an SPI device, sets its mode, word size and clock, and hands it out only when all three
 * were accepted. Each later transfer is a single message on that same descriptor.
 */
#include "board/linux/spi_device.h"

#include <fcntl.h>
#include <linux/spi/spidev.h>

#include <string>

#include "board/linux/fixes.h"

namespace epdlinux {
namespace {

constexpr std::uint8_t kMode = SPI_MODE_0;
constexpr std::uint8_t kBitsPerWord = 8;

// One setting written to the device: 0, or -errno.
template <typename T>
int set(Descriptor& fd, unsigned long request, T value) {
  // The request takes an address, so T must have the width it expects: one byte for the mode and
  // the word size, four for the clock.
  return fd.kernel().ioctl(fd.get(), request, &value);
}

}  // namespace

std::optional<SpiDevice> SpiDevice::open(Kernel& kernel, const std::string& path,
                                         std::uint32_t clock_hz, Diagnostics& diagnostics) {
  const int fd = kernel.open(path.c_str(), O_RDWR);
  if (fd < 0) {
    diagnostics.failure("open", path, -fd, spi_fix(-fd));
    return std::nullopt;
  }
  // From here on every early return closes the descriptor.
  Descriptor device(kernel, fd);
  const auto configured = [&](const std::string& doing, int result) {
    if (result < 0) {
      diagnostics.failure(doing, path, -result, spi_fix(-result));
    }
    return result >= 0;
  };
  const std::string clock = "set the SPI clock to " + std::to_string(clock_hz) + " Hz on";
  // The chain stops at the first setting refused, so a failed set-up is told once.
  if (!configured("set SPI mode 0 on", set(device, SPI_IOC_WR_MODE, kMode)) ||
      !configured("set 8-bit words on", set(device, SPI_IOC_WR_BITS_PER_WORD, kBitsPerWord)) ||
      !configured(clock, set(device, SPI_IOC_WR_MAX_SPEED_HZ, clock_hz))) {
    return std::nullopt;
  }
  return SpiDevice(std::move(device), path);
}

int SpiDevice::transfer(unsigned char* data, int len) {
  spi_ioc_transfer message{};
  // Both directions share one buffer, so the bytes to send are lost once the transfer is done.
  message.tx_buf = reinterpret_cast<std::uintptr_t>(data);
  message.rx_buf = reinterpret_cast<std::uintptr_t>(data);
  message.len = static_cast<std::uint32_t>(len);
  return fd_.kernel().ioctl(fd_.get(), SPI_IOC_MESSAGE(1), &message);
}

}  // namespace epdlinux

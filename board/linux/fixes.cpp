/*
 * Turns a positive errno value into one piece of advice. Small predicates group the error numbers,
 * and the public functions test those groups and fall back to naming another chip or device. A
 * caller that holds a negative kernel result must negate it first, since no group matches a
 * negative number.
 */
#include "board/linux/fixes.h"

#include <cerrno>

#include "board/linux/settings.h"

namespace epdlinux {
namespace {

bool denied(int error) {
  return error == EACCES || error == EPERM;
}

bool missing(int error) {
  return error == ENOENT || error == ENODEV || error == ENXIO;
}

// The request ioctls of the v2 interface are unknown to kernels before 5.10.
bool unsupported(int error) {
  return error == ENOTTY || error == EINVAL || error == EOPNOTSUPP;
}

std::string join_group(const char* group) {
  return std::string("add the user to the ") + group + " group (sudo usermod -aG " + group +
         " $USER) and log in again";
}

std::string name_the_chip() {
  return std::string("wrong chip? name the Pi's with ") + kChipVariable +
         " (a path such as /dev/gpiochip0, or the chip's label)";
}

}  // namespace

std::string chip_fix(int error) {
  return denied(error) ? join_group("gpio") : name_the_chip();
}

std::string line_fix(int error, unsigned gpio) {
  if (error == EBUSY) {
    return "GPIO " + std::to_string(gpio) +
           " is already claimed by another program or an overlay (gpioinfo shows by whom): "
           "stop it, or remove the overlay";
  }
  if (denied(error)) {
    return join_group("gpio");
  }
  // EINVAL can also come from an offset that the chip does not have, so the advice names the chip
  // as well as the kernel release.
  if (unsupported(error)) {
    return "this needs Linux 5.10 or later (the GPIO character device's v2 requests); or " +
           name_the_chip();
  }
  return name_the_chip();
}

std::string spi_fix(int error) {
  // A device node that is not there usually means that SPI is switched off, so enabling it is
  // suggested before naming another device.
  if (missing(error)) {
    return std::string(
               "enable SPI with raspi-config (Interface Options, SPI) or dtparam=spi=on "
               "in config.txt and reboot; or name the device with ") +
           kSpiVariable;
  }
  if (denied(error)) {
    return join_group("spi");
  }
  if (error == EBUSY) {
    return "another program holds the SPI device: stop it";
  }
  if (error == EIO) {
    // The device is there and answered, but the transfer failed on the way.
    return "check the SPI wiring (DIN on header pin 19, CLK on 23, CS on 24, GND), the panel's "
           "power (VCC on 3.3 V), and try a slower SPI clock";
  }
  return std::string("wrong device? name the panel's SPI device with ") + kSpiVariable;
}

}  // namespace epdlinux

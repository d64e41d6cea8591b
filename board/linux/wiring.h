// Where the panel's lines are on a Raspberry Pi: the board library's numbers of the four
// lines (panel/facts.h) and the Pi's GPIO numbers they stand for, which are the lines'
// offsets on the Pi's GPIO chip. The one place that translates between the two.
#pragma once

#include <cstddef>
#include <iterator>

#include "panel/facts.h"

namespace epdlinux {

struct Wiring {
  int pin;        // in the board library's numbering
  unsigned gpio;  // the Pi's GPIO number
};

inline constexpr Wiring kWiring[] = {
    {PIN_CS, 8},  // also the SPI controller's first chip select
    {PIN_RST, 17},
    {PIN_DC, 25},
    {PIN_BUSY, EPD_PI_GPIO_BUSY},
};
inline constexpr std::size_t kLineCount = std::size(kWiring);

// The entry of `pin`, or nullptr for a pin that no panel line uses.
constexpr const Wiring* wiring_of(int pin) {
  for (const Wiring& w : kWiring) {
    if (w.pin == pin) {
      return &w;
    }
  }
  return nullptr;
}

// How the backend's line requests name their user to the kernel (gpioinfo shows it).
inline constexpr const char* kConsumer = "epd-panel";

}  // namespace epdlinux

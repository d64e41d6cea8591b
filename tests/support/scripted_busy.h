// A stand-in for the panel that only drives the busy line: high for a given number of reads,
// then low.
#pragma once

#include <cstdint>
#include <limits>

#include "panel/facts.h"
#include "sim/board.h"

namespace epdtest {

class ScriptedBusy : public epdsim::Device {
 public:
  static constexpr long kForever = std::numeric_limits<long>::max();

  explicit ScriptedBusy(long busy_reads) : busy_reads_left_(busy_reads) {}

  void line_written(int, int, std::uint64_t) override {}
  std::uint8_t spi_byte(std::uint8_t, std::uint64_t) override { return 0x5A; }
  int line_level(int pin, std::uint64_t) override {
    if (pin != PIN_BUSY) {
      return -1;
    }
    if (busy_reads_left_ > 0) {
      --busy_reads_left_;
      return 1;
    }
    return 0;
  }

 private:
  long busy_reads_left_;
};

}  // namespace epdtest

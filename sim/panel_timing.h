// How long the emulated panel holds its busy line high for each thing it does: the one
// table of durations, in virtual nanoseconds.
//
// The values are plausible for a three-colour panel of this size: a full three-colour
// waveform takes seconds, a partial black/white update a fraction of a second, loading
// settings and a software reset a few milliseconds.
#pragma once

#include <cstdint>

namespace epdsim {

struct BusyDurations {
  std::uint64_t full_ns;            // full three-colour refresh
  std::uint64_t fast_ns;            // fast refresh with the settings loaded beforehand
  std::uint64_t base_ns;            // base-map refresh, a full three-colour waveform
  std::uint64_t partial_ns;         // display mode 2: only the changed pixels are driven
  std::uint64_t load_ns;            // an update that only loads settings
  std::uint64_t software_reset_ns;  // the software reset
  // After the reset line rises. Kept below the 10-unit pause that every reset pulse ends
  // with, because the fast initialisation and the partial windows send their first command
  // straight after that pause without reading the busy line.
  std::uint64_t hardware_reset_ns;
};

inline constexpr BusyDurations kBusyDurations = {
    .full_ns = 15'000'000'000,
    .fast_ns = 8'000'000'000,
    .base_ns = 15'000'000'000,
    .partial_ns = 400'000'000,
    .load_ns = 10'000'000,
    .software_reset_ns = 2'000'000,
    .hardware_reset_ns = 100'000,
};

}  // namespace epdsim

// The clock of a real board: the system's time of day, and the system's start, since when
// the panel on the board's supply has been powered.
#pragma once

#include <cstdint>

namespace epdboard {

// Milliseconds since 1970 (UTC).
std::uint64_t system_time_ms();
// When the system started, on the same clock.
std::uint64_t system_powered_since_ms();

}  // namespace epdboard

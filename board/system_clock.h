// The clock of a real board: the system's time of day, and the system's start, since when
// the panel on the board's supply has been powered. The driver's counted pauses take the
// processor's own time there.
#pragma once

#include <cstdint>

namespace epdboard {

// Milliseconds since 1970 (UTC).
std::uint64_t system_time_ms();
// When the system started, on the same clock.
std::uint64_t system_powered_since_ms();
// A counted pause the driver announces: a real board has no virtual clock to account it on.
inline void system_counted_pause(std::uint32_t) {}

}  // namespace epdboard

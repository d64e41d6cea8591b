// The clock the busy wait reads to notice a panel that never finishes. Tests replace it so
// that a minute passes without anyone waiting for it.
#pragma once

#include <cstdint>

namespace epd {

using MonotonicMs = std::uint64_t (*)();

// The real monotonic clock, in milliseconds.
std::uint64_t steady_ms();

// Sets the clock the busy wait reads; nullptr restores steady_ms. Returns the previous one.
MonotonicMs set_busy_clock(MonotonicMs clock);

// How long the busy line may stay high before the driver says so on standard error.
inline constexpr std::uint64_t kBusyWarningMs = 60'000;

}  // namespace epd

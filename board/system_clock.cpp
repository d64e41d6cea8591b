#include "board/system_clock.h"

#include <time.h>

namespace epdboard {
namespace {

std::uint64_t clock_ms(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<std::uint64_t>(t.tv_sec) * 1000 +
         static_cast<std::uint64_t>(t.tv_nsec) / 1'000'000;
}

}  // namespace

std::uint64_t system_time_ms() {
  return clock_ms(CLOCK_REALTIME);
}

// The boot clock counts from the system's start, suspended time included.
std::uint64_t system_powered_since_ms() {
  const std::uint64_t now = clock_ms(CLOCK_REALTIME);
  const std::uint64_t up = clock_ms(CLOCK_BOOTTIME);
  return now > up ? now - up : 0;
}

}  // namespace epdboard

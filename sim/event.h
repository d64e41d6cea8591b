// One call into the emulated board, as the board saw it. The trace file and the in-process
// event log carry the same events.
#pragma once

#include <cstdint>
#include <string>

namespace epdsim {

enum class Call : std::uint8_t {
  kSetup,         // wiringPiSetup() -> result
  kPinMode,       // pinMode(a = pin, b = mode)
  kPullUpDn,      // pullUpDnControl(a = pin, b = pull)
  kSpiSetup,      // wiringPiSPISetup(a = channel, b = speed) -> result
  kWrite,         // digitalWrite(a = pin, b = level)
  kRead,          // digitalRead(a = pin) -> result = level read
  kSpi,           // one byte of wiringPiSPIDataRW(a = channel): b = byte sent, result = received
  kDelay,         // delay(a = milliseconds)
  kCountedPause,  // the driver's counted pause of a units; in the event log only, not the trace
};

struct Event {
  std::uint64_t time_ns = 0;  // virtual time at which the call began
  Call call = Call::kSetup;
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t result = 0;

  friend bool operator==(const Event&, const Event&) = default;
};

// The event as one trace line, without the newline ("1000 spi 0 12 -> 00"). Counted pauses
// have no trace line: the result is empty.
std::string trace_line(const Event& event);

// Writes the trace line into `out` (at least kMaxTraceLine bytes) and returns its length.
constexpr std::size_t kMaxTraceLine = 80;
std::size_t format_trace_line(const Event& event, char* out);

inline constexpr const char* kTraceHeader = "# epd-sim trace 1";

}  // namespace epdsim

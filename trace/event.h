// One board call as a trace records it: the emulated board and the real-board backends
// write the same events, and the trace reader gives them back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "panel/facts.h"

namespace epdtrace {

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
  std::uint64_t time_ns = 0;  // when the call began, in nanoseconds
  Call call = Call::kSetup;
  std::int32_t a = 0;
  std::int32_t b = 0;
  std::int32_t result = 0;

  friend bool operator==(const Event&, const Event&) = default;
};

inline constexpr const char* kTraceHeader = "# epd-sim trace 1";

// The longest trace line, without its newline.
inline constexpr std::size_t kMaxTraceLine = 80;

// The latest time a trace line may carry: half the range of the board's 64-bit clock in
// nanoseconds (292 years), so that the calls after it and their pauses always fit.
inline constexpr std::uint64_t kLastTraceTime = 9'223'372'036'854'775'807u;

// The highest pin of the board library's numbering that a trace line may name.
inline constexpr int kMaxTracePin = BOARD_PINS - 1;

// Writes the event's trace line ("1000 spi 0 12 -> 00", no newline) into `out`, which holds
// at least kMaxTraceLine bytes, and returns its length. Counted pauses have no trace line:
// the length is 0.
std::size_t format_trace_line(const Event& event, char* out);

// The line after its time (" spi 0 12 -> 00"), written at `out`; returns its end. For
// writers that write the time themselves.
char* put_trace_call(const Event& event, char* out);

// The same line as a string.
std::string trace_line(const Event& event);

}  // namespace epdtrace

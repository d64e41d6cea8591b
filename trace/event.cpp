#include "trace/event.h"

#include <cinttypes>
#include <cstdio>

namespace epdtrace {

std::size_t format_trace_line(const Event& e, char* out) {
  const auto t = static_cast<unsigned long long>(e.time_ns);
  int n = 0;
  switch (e.call) {
    case Call::kSetup:
      n = std::snprintf(out, kMaxTraceLine, "%llu setup -> %d", t, e.result);
      break;
    case Call::kPinMode:
      n = std::snprintf(out, kMaxTraceLine, "%llu pinMode %d %d", t, e.a, e.b);
      break;
    case Call::kPullUpDn:
      n = std::snprintf(out, kMaxTraceLine, "%llu pullUpDnControl %d %d", t, e.a, e.b);
      break;
    case Call::kSpiSetup:
      n = std::snprintf(out, kMaxTraceLine, "%llu spiSetup %d %d -> %d", t, e.a, e.b, e.result);
      break;
    case Call::kWrite:
      n = std::snprintf(out, kMaxTraceLine, "%llu write %d %d", t, e.a, e.b);
      break;
    case Call::kRead:
      n = std::snprintf(out, kMaxTraceLine, "%llu read %d -> %d", t, e.a, e.result);
      break;
    case Call::kSpi:
      n = std::snprintf(out, kMaxTraceLine, "%llu spi %d %02X -> %02X", t, e.a, e.b & 0xFF,
                        e.result & 0xFF);
      break;
    case Call::kDelay:
      n = std::snprintf(out, kMaxTraceLine, "%llu delay %u", t, static_cast<unsigned>(e.a));
      break;
    case Call::kCountedPause:
      n = 0;
      out[0] = '\0';
      break;
  }
  return n < 0 ? 0 : static_cast<std::size_t>(n);
}

std::string trace_line(const Event& event) {
  char buffer[kMaxTraceLine];
  return std::string(buffer, format_trace_line(event, buffer));
}

}  // namespace epdtrace

#include "trace/event.h"

#include "files/digits.h"

namespace epdtrace {

char* put_trace_call(const Event& e, char* p) {
  using epdfile::put_decimal;
  using epdfile::put_hex2;
  using epdfile::put_signed;
  using epdfile::put_text;
  switch (e.call) {
    case Call::kSetup:
      p = put_signed(put_text(p, " setup -> "), e.result);
      break;
    case Call::kPinMode:
      p = put_signed(put_text(put_signed(put_text(p, " pinMode "), e.a), " "), e.b);
      break;
    case Call::kPullUpDn:
      p = put_signed(put_text(put_signed(put_text(p, " pullUpDnControl "), e.a), " "), e.b);
      break;
    case Call::kSpiSetup:
      p = put_signed(put_text(p, " spiSetup "), e.a);
      p = put_signed(put_text(put_signed(put_text(p, " "), e.b), " -> "), e.result);
      break;
    case Call::kWrite:
      p = put_signed(put_text(put_signed(put_text(p, " write "), e.a), " "), e.b);
      break;
    case Call::kRead:
      p = put_signed(put_text(put_signed(put_text(p, " read "), e.a), " -> "), e.result);
      break;
    case Call::kSpi:
      p = put_text(put_signed(put_text(p, " spi "), e.a), " ");
      p = put_hex2(put_text(put_hex2(p, static_cast<std::uint8_t>(e.b)), " -> "),
                   static_cast<std::uint8_t>(e.result));
      break;
    case Call::kDelay:
      p = put_decimal(put_text(p, " delay "), static_cast<std::uint32_t>(e.a));
      break;
    case Call::kCountedPause:
      break;
  }
  return p;
}

std::size_t format_trace_line(const Event& e, char* out) {
  if (e.call == Call::kCountedPause) {
    out[0] = '\0';
    return 0;
  }
  return static_cast<std::size_t>(put_trace_call(e, epdfile::put_decimal(out, e.time_ns)) - out);
}

std::string trace_line(const Event& event) {
  char buffer[kMaxTraceLine];
  return std::string(buffer, format_trace_line(event, buffer));
}

}  // namespace epdtrace

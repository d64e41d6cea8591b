#include "trace/event.h"

#include <array>
#include <cstring>

#include "files/digits.h"

namespace epdtrace {
namespace {

// The two lines of nearly every trace, the line writes and the SPI bytes, written from a
// line made ahead: for a write, the whole of it, one for each pin and level; for a byte,
// the same line each time with its four hex digits put in.
struct WriteLine {
  char text[16];
  std::uint8_t length;
};

constexpr int kPins = kMaxTracePin + 1;

const std::array<WriteLine, 2 * kPins>& write_lines() {
  static const auto lines = [] {
    std::array<WriteLine, 2 * kPins> table{};
    for (int pin = 0; pin < kPins; ++pin) {
      for (int level = 0; level < 2; ++level) {
        WriteLine& line = table[static_cast<std::size_t>(2 * pin + level)];
        char* end = epdfile::put_text(line.text, " write ");
        end = epdfile::put_signed(end, pin);
        *end++ = ' ';
        *end++ = static_cast<char>('0' + level);
        line.length = static_cast<std::uint8_t>(end - line.text);
      }
    }
    return table;
  }();
  return lines;
}

constexpr char kSpiLine[] = " spi 0 00 -> 00";  // the channel at 5, the bytes at 7 and 13

// Any call, field by field.
char* put_any_call(const Event& e, char* p) {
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

}  // namespace

char* put_trace_call(const Event& e, char* p) {
  if (e.call == Call::kWrite && e.a >= 0 && e.a < kPins && (e.b == 0 || e.b == 1)) {
    const WriteLine& line = write_lines()[static_cast<std::size_t>(2 * e.a + e.b)];
    std::memcpy(p, line.text, sizeof line.text);  // the room after a line allows it
    return p + line.length;
  }
  if (e.call == Call::kSpi && (e.a == 0 || e.a == 1)) {
    std::memcpy(p, kSpiLine, sizeof kSpiLine - 1);
    p[5] = static_cast<char>('0' + e.a);
    epdfile::put_hex2(p + 7, static_cast<std::uint8_t>(e.b));
    epdfile::put_hex2(p + 13, static_cast<std::uint8_t>(e.result));
    return p + sizeof kSpiLine - 1;
  }
  return put_any_call(e, p);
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

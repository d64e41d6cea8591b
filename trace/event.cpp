#include "trace/event.h"

#include <array>
#include <cstring>

#include "text/digits.h"
#include "trace/grammar.h"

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
        char* end = epdtext::put_text(line.text, " write ");
        end = epdtext::put_signed(end, pin);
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

// A field's value as the grammar writes it.
char* put_field(char* p, Field field, std::int32_t value) {
  const FieldForm& f = form_of(field);
  if (f.base == 16) {
    return epdtext::put_hex2(p, static_cast<std::uint8_t>(value));
  }
  if (f.high > kInt32Max) {
    return epdtext::put_decimal(p, static_cast<std::uint32_t>(value));
  }
  return epdtext::put_signed(p, value);
}

// Any call, field by field, as its shape gives them.
char* put_any_call(const Event& e, char* p) {
  if (e.call == Call::kCountedPause) {
    return p;
  }
  const Shape& shape = shape_of(e.call);
  *p++ = ' ';
  p = epdtext::put_text(p, shape.name);
  const std::int32_t args[] = {e.a, e.b};
  for (int i = 0; i < shape.args; ++i) {
    *p++ = ' ';
    p = put_field(p, shape.arg[i], args[i]);
  }
  if (shape.has_result) {
    p = put_field(epdtext::put_text(p, " -> "), shape.result, e.result);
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
    epdtext::put_hex2(p + 7, static_cast<std::uint8_t>(e.b));
    epdtext::put_hex2(p + 13, static_cast<std::uint8_t>(e.result));
    return p + sizeof kSpiLine - 1;
  }
  return put_any_call(e, p);
}

std::size_t format_trace_line(const Event& e, char* out) {
  if (e.call == Call::kCountedPause) {
    out[0] = '\0';
    return 0;
  }
  return static_cast<std::size_t>(put_trace_call(e, epdtext::put_decimal(out, e.time_ns)) - out);
}

std::string trace_line(const Event& event) {
  char buffer[kMaxTraceLine];
  return std::string(buffer, format_trace_line(event, buffer));
}

}  // namespace epdtrace

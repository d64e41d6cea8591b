// The trace's lines as data: for each call its name, the fields after it and the one after
// "->", and for each kind of field its exact form and range. The writer writes every line
// by it and the reader reads every line by it; a test holds the documentation's table of lines
// against it.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "panel/facts.h"
#include "trace/event.h"

namespace epdtrace {

enum class Field : std::uint8_t { kPin, kMode, kPull, kChannel, kHz, kLevel, kByte, kMs, kResult };

struct FieldForm {
  const char* what;  // what it is, for the message about a bad one
  int base;          // 10: decimal; 16: exactly two hexadecimal digits, written upper-case
  std::int64_t low;
  std::int64_t high;
};

inline constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
inline constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Indexed by Field. A field above kInt32Max (the milliseconds of a delay) is an unsigned
// number that the event keeps in its 32 bits.
inline constexpr FieldForm kFields[] = {
    {"a pin", 10, 0, kMaxTracePin},
    {"a pin mode", 10, BOARD_INPUT, BOARD_OUTPUT},
    {"a pull", 10, BOARD_PUD_OFF, BOARD_PUD_UP},
    {"an SPI channel", 10, 0, 1},
    {"a clock in Hz", 10, 1, kInt32Max},
    {"a level", 10, 0, 1},
    {"a byte of two hexadecimal digits", 16, 0, 0xFF},
    {"milliseconds", 10, 0, std::numeric_limits<std::uint32_t>::max()},
    {"a result", 10, kInt32Min, kInt32Max},
};

inline const FieldForm& form_of(Field field) {
  return kFields[static_cast<int>(field)];
}

// What a field must be, in words: "a pin from 0 to 63", "a level, 0 or 1".
std::string field_description(Field field);

// One call's line.
struct Shape {
  std::string_view name;
  Call call;
  int args;
  Field arg[2];
  bool has_result;
  Field result;
  const char* form;  // how the line reads
};

// Indexed by Call; the counted pause has no line.
inline constexpr Shape kShapes[] = {
    {"setup", Call::kSetup, 0, {}, true, Field::kResult, "T setup -> RESULT"},
    {"pinMode", Call::kPinMode, 2, {Field::kPin, Field::kMode}, false, {}, "T pinMode PIN MODE"},
    {"pullUpDnControl",
     Call::kPullUpDn,
     2,
     {Field::kPin, Field::kPull},
     false,
     {},
     "T pullUpDnControl PIN PULL"},
    {"spiSetup",
     Call::kSpiSetup,
     2,
     {Field::kChannel, Field::kHz},
     true,
     Field::kResult,
     "T spiSetup CHANNEL HZ -> RESULT"},
    {"write", Call::kWrite, 2, {Field::kPin, Field::kLevel}, false, {}, "T write PIN LEVEL"},
    {"read", Call::kRead, 1, {Field::kPin}, true, Field::kLevel, "T read PIN -> LEVEL"},
    {"spi",
     Call::kSpi,
     2,
     {Field::kChannel, Field::kByte},
     true,
     Field::kByte,
     "T spi CHANNEL SENT -> RECEIVED"},
    {"delay", Call::kDelay, 1, {Field::kMs}, false, {}, "T delay MS"},
};

inline const Shape& shape_of(Call call) {
  return kShapes[static_cast<int>(call)];
}

}  // namespace epdtrace

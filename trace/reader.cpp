#include "trace/reader.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <limits>

namespace epdtrace {
namespace {

// The kinds of field a trace line holds, each with its exact form and range.
enum class Field : std::uint8_t { kPin, kMode, kPull, kChannel, kHz, kLevel, kByte, kMs, kResult };

struct FieldInfo {
  const char* what;  // for the message about a bad one
  int base;
  std::int64_t low;
  std::int64_t high;
  std::size_t digits;  // exactly this many, or 0 for any
};

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// Indexed by Field.
constexpr FieldInfo kFields[] = {
    {"a pin from 0 to 63", 10, 0, kMaxTracePin, 0},
    {"a pin mode, 0 or 1", 10, 0, 1, 0},
    {"a pull from 0 to 2", 10, 0, 2, 0},
    {"an SPI channel, 0 or 1", 10, 0, 1, 0},
    {"a clock in Hz from 1 to 2147483647", 10, 1, kInt32Max, 0},
    {"a level, 0 or 1", 10, 0, 1, 0},
    {"a byte of two hexadecimal digits", 16, 0, 0xFF, 2},
    {"milliseconds from 0 to 4294967295", 10, 0, std::numeric_limits<std::uint32_t>::max(), 0},
    {"a result from -2147483648 to 2147483647", 10, kInt32Min, kInt32Max, 0},
};

// One call's line: the fields after its name, and the one after "->".
struct Shape {
  const char* name;
  Call call;
  int args;
  Field arg[2];
  bool has_result;
  Field result;
  const char* form;  // how the line reads
};

constexpr Shape kShapes[] = {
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

constexpr std::size_t kMostFields = 6;  // "T spiSetup CHANNEL HZ -> RESULT"

// The line split at spaces and tabs, up to one field more than any line has.
struct Words {
  std::array<std::string_view, kMostFields + 1> at;
  std::size_t count = 0;
};

Words words(std::string_view line) {
  Words w;
  std::size_t i = 0;
  while (i < line.size() && w.count < w.at.size()) {
    const std::size_t start = line.find_first_not_of(" \t", i);
    if (start == std::string_view::npos) {
      break;
    }
    const std::size_t end = std::min(line.find_first_of(" \t", start), line.size());
    w.at[w.count++] = line.substr(start, end - start);
    i = end;
  }
  return w;
}

// The value of a field in its exact form, or nothing.
std::optional<std::int32_t> field_value(std::string_view text, Field field) {
  const FieldInfo& f = kFields[static_cast<int>(field)];
  if (text.empty() || (f.digits != 0 && text.size() != f.digits)) {
    return std::nullopt;
  }
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value, f.base);
  if (error != std::errc() || ptr != end || value < f.low || value > f.high) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));  // milliseconds wrap
}

TraceLine bad(std::string problem) {
  return {TraceLine::Kind::kBad, {}, std::move(problem)};
}

const Shape* find_shape(std::string_view name) {
  for (const Shape& shape : kShapes) {
    if (name == shape.name) {
      return &shape;
    }
  }
  return nullptr;
}

// Puts the value of `text` as `field` into `out`; a sentence about it when it is not one.
std::optional<std::string> take(std::string_view text, Field field, std::int32_t& out) {
  const std::optional<std::int32_t> value = field_value(text, field);
  if (!value) {
    return "'" + std::string(text) + "' is not " + kFields[static_cast<int>(field)].what;
  }
  out = *value;
  return std::nullopt;
}

TraceLine event_line(const Words& w, const Shape& shape) {
  const std::size_t expected =
      2 + static_cast<std::size_t>(shape.args) + (shape.has_result ? 2 : 0);
  if (w.count != expected || (shape.has_result && w.at[expected - 2] != "->")) {
    return bad(std::string("a ") + shape.name + " line reads \"" + shape.form + "\"");
  }
  TraceLine line{TraceLine::Kind::kEvent, {}, {}};
  Event& e = line.event;
  const auto [end, error] =
      std::from_chars(w.at[0].data(), w.at[0].data() + w.at[0].size(), e.time_ns);
  if (error != std::errc() || end != w.at[0].data() + w.at[0].size()) {
    return bad("'" + std::string(w.at[0]) + "' is not a time in nanoseconds");
  }
  e.call = shape.call;
  std::int32_t* args[] = {&e.a, &e.b};
  for (int i = 0; i < shape.args; ++i) {
    if (auto problem = take(w.at[2 + static_cast<std::size_t>(i)], shape.arg[i], *args[i])) {
      return bad(*problem);
    }
  }
  if (shape.has_result) {
    if (auto problem = take(w.at[expected - 1], shape.result, e.result)) {
      return bad(*problem);
    }
  }
  return line;
}

}  // namespace

TraceLine read_trace_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
  }
  const Words w = words(line);
  if (w.count == 0 || w.at[0][0] == '#') {
    return {};
  }
  if (w.count < 2) {
    return bad("a trace line is a time, a call and its values");
  }
  const Shape* shape = find_shape(w.at[1]);
  if (!shape) {
    return bad("'" + std::string(w.at[1]) + "' is not a call of the board library");
  }
  return event_line(w, *shape);
}

std::optional<Event> parse_trace_line(std::string_view line) {
  TraceLine read = read_trace_line(line);
  if (read.kind != TraceLine::Kind::kEvent) {
    return std::nullopt;
  }
  return read.event;
}

TraceReader::TraceReader(std::istream& in) : in_(in) {
  std::string_view first;
  bool too_long = false;
  if (read_line(first, too_long) && !too_long) {
    if (!first.empty() && first.back() == '\r') {
      first.remove_suffix(1);
    }
    header_ok_ = first == kTraceHeader;
  }
}

bool TraceReader::read_line(std::string_view& line, bool& too_long) {
  in_.getline(buffer_, sizeof buffer_);
  const std::size_t got = static_cast<std::size_t>(in_.gcount());
  too_long = false;
  if (in_.fail() && !in_.eof() && got == sizeof buffer_ - 1) {
    // The line did not fit: read past it without keeping it.
    too_long = true;
    in_.clear();
    in_.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  } else if (got == 0 && !in_) {
    return false;
  }
  ++line_number_;
  // gcount counts the newline, which is not stored; the last line may have none.
  const bool ended_by_newline = !too_long && !in_.eof();
  line = std::string_view(buffer_, ended_by_newline ? got - 1 : got);
  return true;
}

std::optional<TraceLine> TraceReader::next() {
  std::string_view text;
  bool too_long = false;
  while (read_line(text, too_long)) {
    if (too_long) {
      if (text[0] == '#') {
        continue;  // a long comment
      }
      return bad("the line is longer than any trace line");
    }
    TraceLine line = read_trace_line(text);
    if (line.kind == TraceLine::Kind::kBlank) {
      continue;
    }
    if (line.kind == TraceLine::Kind::kEvent) {
      if (line.event.time_ns < last_time_) {
        return bad("time " + std::to_string(line.event.time_ns) + " is before the line above's " +
                   std::to_string(last_time_));
      }
      last_time_ = line.event.time_ns;
    }
    return line;
  }
  return std::nullopt;
}

}  // namespace epdtrace

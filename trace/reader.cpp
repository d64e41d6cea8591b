#include "trace/reader.h"

#include <charconv>
#include <string>
#include <vector>

namespace epdtrace {
namespace {

std::vector<std::string_view> words(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) {
      ++i;
    }
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
      ++i;
    }
    if (i > start) {
      out.push_back(line.substr(start, i - start));
    }
  }
  return out;
}

template <typename T>
bool number(std::string_view text, T& value, int base = 10) {
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value, base);
  return error == std::errc() && ptr == end;
}

struct Shape {
  const char* name;
  Call call;
  int args;         // numbers after the name
  bool has_result;  // "-> result" follows
  bool hex;         // the second argument and the result are hexadecimal
};

constexpr Shape kShapes[] = {
    {"setup", Call::kSetup, 0, true, false},
    {"pinMode", Call::kPinMode, 2, false, false},
    {"pullUpDnControl", Call::kPullUpDn, 2, false, false},
    {"spiSetup", Call::kSpiSetup, 2, true, false},
    {"write", Call::kWrite, 2, false, false},
    {"read", Call::kRead, 1, true, false},
    {"spi", Call::kSpi, 2, true, true},
    {"delay", Call::kDelay, 1, false, false},
};

}  // namespace

std::optional<Event> parse_trace_line(std::string_view line) {
  const std::vector<std::string_view> w = words(line);
  if (w.size() < 2 || w[0][0] == '#') {
    return std::nullopt;
  }
  Event e;
  if (!number(w[0], e.time_ns)) {
    return std::nullopt;
  }
  for (const Shape& shape : kShapes) {
    if (w[1] != shape.name) {
      continue;
    }
    const std::size_t expected =
        2 + static_cast<std::size_t>(shape.args) + (shape.has_result ? 2 : 0);
    if (w.size() != expected) {
      return std::nullopt;
    }
    e.call = shape.call;
    std::int32_t* args[] = {&e.a, &e.b};
    for (int i = 0; i < shape.args; ++i) {
      const std::string_view text = w[2 + static_cast<std::size_t>(i)];
      if (shape.call == Call::kDelay) {
        std::uint32_t ms = 0;  // written unsigned
        if (!number(text, ms)) {
          return std::nullopt;
        }
        e.a = static_cast<std::int32_t>(ms);
      } else if (!number(text, *args[i], shape.hex && i == 1 ? 16 : 10)) {
        return std::nullopt;
      }
    }
    if (shape.has_result) {
      const std::size_t r = 2 + static_cast<std::size_t>(shape.args);
      if (w[r] != "->" || !number(w[r + 1], e.result, shape.hex ? 16 : 10)) {
        return std::nullopt;
      }
    }
    return e;
  }
  return std::nullopt;
}

}  // namespace epdtrace

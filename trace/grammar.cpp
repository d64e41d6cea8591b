/*
 * Checks at compile time that the table of lines can be indexed by call, and words a field's range
 * for messages about bad values.
 */
#include "trace/grammar.h"

#include <iterator>

namespace epdtrace {

static_assert(
    [] {
      for (std::size_t i = 0; i < std::size(kShapes); ++i) {
        if (kShapes[i].call != static_cast<Call>(i)) {
          return false;
        }
      }
      // The counted pause is last in Call, so its value, 8, equals the number of calls before it.
      return std::size(kShapes) == static_cast<std::size_t>(Call::kCountedPause);
    }(),
    "kShapes holds every call with a line, in the order of Call");

std::string field_description(Field field) {
  const FieldForm& f = form_of(field);
  std::string text = f.what;
  if (f.base == 16) {
    return text;
  }
  const std::string low = std::to_string(f.low);
  const std::string high = std::to_string(f.high);
  return f.high - f.low == 1 ? text + ", " + low + " or " + high
                             : text + " from " + low + " to " + high;
}

}  // namespace epdtrace

// Reading a trace back: one line at a time, into the event it records.
#pragma once

#include <optional>
#include <string_view>

#include "trace/event.h"

namespace epdtrace {

// The event of one trace line, or nothing for a line that is not one (comments, blanks,
// malformed lines).
std::optional<Event> parse_trace_line(std::string_view line);

}  // namespace epdtrace

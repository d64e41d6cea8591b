// Replaying a trace file through the emulated board and panel: what a panel owner who has
// captured a trace can see and check without the program that made it.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "sim/board.h"
#include "trace/event.h"
#include "trace/reader.h"

namespace epdsim {

// Makes the call of `event` on `board` at the event's time. Reads and SPI transfers get
// their results from the board and its panel, not from the trace.
void replay_event(Board& board, const Event& event);

// A bad line of a trace: its number (the header is line 1) and what is wrong with it.
struct BadLine {
  long number;
  std::string problem;
};

struct ReplayResult {
  long events = 0;
  long skipped_lines = 0;  // bad lines, passed over
  bool header_ok = false;
  bool header_after_bom = false;      // a byte-order mark before the header
  std::optional<BadLine> stopped_at;  // the bad line that stopped a strict replay
};

enum class BadLines { kSkip, kStop };

// Hears of each bad line as the replay comes to it.
using BadLineHeard = std::function<void(const BadLine&)>;

// Replays the events of a trace in one pass, passing over bad lines or stopping at the
// first; nothing at all without the header.
ReplayResult replay_trace(Board& board, epdtrace::TraceSource& trace,
                          BadLines bad = BadLines::kSkip, const BadLineHeard& heard = {});
ReplayResult replay_trace(Board& board, std::istream& trace, BadLines bad = BadLines::kSkip,
                          const BadLineHeard& heard = {});

}  // namespace epdsim

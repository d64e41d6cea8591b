// Replaying a trace file through the emulated board and panel: what a panel owner who has
// captured a trace can see and check without the program that made it.
#pragma once

#include <istream>

#include "sim/board.h"
#include "trace/event.h"

namespace epdsim {

// Makes the call of `event` on `board` at the event's time. Reads and SPI transfers get
// their results from the board and its panel, not from the trace.
void replay_event(Board& board, const Event& event);

struct ReplayResult {
  long events = 0;
  long skipped_lines = 0;  // lines that were neither events, comments nor blank
  bool header_ok = false;  // the first line is the trace header
};

ReplayResult replay_trace(Board& board, std::istream& trace);

}  // namespace epdsim

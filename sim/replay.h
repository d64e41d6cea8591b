// Replaying a trace file through the emulated board and panel: what a panel owner who has
// captured a trace can see and check without the program that made it.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "sim/board.h"
#include "trace/event.h"

namespace epdsim {

// Makes the call of `event` on `board` at the event's time. Reads and SPI transfers get
// their results from the board and its panel, not from the trace.
void replay_event(Board& board, const Event& event);

// A bad line of a trace: its number (the header is line 1) and what is wrong with it.
struct BadLine {
  long number;
  std::string problem;
};

struct TraceCheck {
  bool header_ok = false;  // the first line is the trace header
  long events = 0;
  long bad_lines = 0;
  std::vector<BadLine> first_bad;  // the first few
};

// Reads a whole trace without replaying anything, keeping the first `keep` bad lines.
TraceCheck check_trace(std::istream& trace, std::size_t keep);

struct ReplayResult {
  long events = 0;
  long skipped_lines = 0;  // bad lines, passed over
  bool header_ok = false;
};

// Replays every event of a trace, passing over bad lines; nothing at all without the header.
ReplayResult replay_trace(Board& board, std::istream& trace);

}  // namespace epdsim

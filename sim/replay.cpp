#include "sim/replay.h"

#include <string>

#include "trace/reader.h"

namespace epdsim {

void replay_event(Board& board, const Event& e) {
  board.advance_to(e.time_ns);
  switch (e.call) {
    case Call::kSetup:
      board.setup();
      break;
    case Call::kPinMode:
      board.pin_mode(e.a, e.b);
      break;
    case Call::kPullUpDn:
      board.pull_up_dn(e.a, e.b);
      break;
    case Call::kSpiSetup:
      board.spi_setup(e.a, e.b);
      break;
    case Call::kWrite:
      board.write(e.a, e.b);
      break;
    case Call::kRead:
      board.read(e.a);
      break;
    case Call::kSpi:
      board.spi(e.a, static_cast<std::uint8_t>(e.b));
      break;
    case Call::kDelay:
      // The next event's time carries the pause; sleeping here would count it twice.
      break;
    case Call::kCountedPause:
      board.counted_pause(static_cast<std::uint32_t>(e.a));
      break;
  }
}

ReplayResult replay_trace(Board& board, std::istream& trace) {
  ReplayResult result;
  std::string line;
  if (std::getline(trace, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    result.header_ok = line == kTraceHeader;
  }
  while (std::getline(trace, line)) {
    if (const std::optional<Event> e = epdtrace::parse_trace_line(line)) {
      replay_event(board, *e);
      ++result.events;
    } else if (const std::size_t first = line.find_first_not_of(" \t\r");
               first != std::string::npos && line[first] != '#') {
      ++result.skipped_lines;
    }
  }
  return result;
}

}  // namespace epdsim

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

TraceCheck check_trace(std::istream& trace, std::size_t keep) {
  TraceCheck check;
  epdtrace::TraceReader reader(trace);
  check.header_ok = reader.header_ok();
  if (!check.header_ok) {
    return check;
  }
  while (const std::optional<epdtrace::TraceLine> line = reader.next()) {
    if (line->kind == epdtrace::TraceLine::Kind::kEvent) {
      ++check.events;
      continue;
    }
    if (check.first_bad.size() < keep) {
      check.first_bad.push_back({reader.line_number(), line->problem});
    }
    ++check.bad_lines;
  }
  return check;
}

ReplayResult replay_trace(Board& board, std::istream& trace) {
  ReplayResult result;
  epdtrace::TraceReader reader(trace);
  result.header_ok = reader.header_ok();
  if (!result.header_ok) {
    return result;
  }
  while (const std::optional<epdtrace::TraceLine> line = reader.next()) {
    if (line->kind == epdtrace::TraceLine::Kind::kEvent) {
      replay_event(board, line->event);
      ++result.events;
    } else {
      ++result.skipped_lines;
    }
  }
  return result;
}

}  // namespace epdsim

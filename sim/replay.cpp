#include "sim/replay.h"

#include <span>
#include <string>

namespace epdsim {

namespace {

// Inline in the replay's loop, which makes it for nearly every line.
[[gnu::always_inline]] inline void replay_one(Board& board, const Event& e) {
  board.advance_to(e.time_ns);
  // The calls of nearly every line first, each by a test that the branch predictor learns
  // in the trace's own rhythm.
  if (e.call == Call::kWrite) {
    board.write(e.a, e.b);
    return;
  }
  if (e.call == Call::kSpi) {
    board.spi(e.a, static_cast<std::uint8_t>(e.b));
    return;
  }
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
    case Call::kSpi:
      break;  // above
    case Call::kRead:
      board.read(e.a);
      break;
    case Call::kDelay:
      // The next event's time carries the pause; sleeping here would count it twice.
      break;
    case Call::kCountedPause:
      board.counted_pause(static_cast<std::uint32_t>(e.a));
      break;
  }
}

}  // namespace

void replay_event(Board& board, const Event& e) {
  replay_one(board, e);
}

namespace {

ReplayResult replay_from(Board& board, epdtrace::TraceReader& reader, BadLines bad,
                         const BadLineHeard& heard) {
  ReplayResult result;
  result.header_ok = reader.header_ok();
  result.header_after_bom = reader.header_after_bom();
  if (!result.header_ok) {
    return result;
  }
  for (;;) {
    // Nearly every line is one of the usual ones, read many at a time.
    const std::span<const Event> usual = reader.next_usual();
    for (const Event& e : usual) {
      replay_one(board, e);
    }
    result.events += static_cast<long>(usual.size());
    if (usual.size() == epdtrace::TraceReader::kUsualRun) {
      continue;
    }
    const epdtrace::TraceLine* line = reader.next();
    if (!line) {
      break;
    }
    if (line->kind == epdtrace::TraceLine::Kind::kEvent) {
      replay_one(board, line->event);
      ++result.events;
      continue;
    }
    const BadLine bad_line{reader.line_number(), line->problem};
    if (heard) {
      heard(bad_line);
    }
    if (bad == BadLines::kStop) {
      result.stopped_at = bad_line;
      break;
    }
    ++result.skipped_lines;
  }
  return result;
}

}  // namespace

ReplayResult replay_trace(Board& board, epdtrace::TraceSource& trace, BadLines bad,
                          const BadLineHeard& heard) {
  epdtrace::TraceReader reader(trace);
  return replay_from(board, reader, bad, heard);
}

ReplayResult replay_trace(Board& board, std::istream& trace, BadLines bad,
                          const BadLineHeard& heard) {
  epdtrace::TraceReader reader(trace);
  return replay_from(board, reader, bad, heard);
}

}  // namespace epdsim

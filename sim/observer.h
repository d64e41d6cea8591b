// What the emulated panel tells whoever watches it: a line changed, a byte moved, the
// controller went into or out of reset, a command was applied, a memory was written, a
// refresh ran, a report was made, the run ended. The panel model writes no file and prints
// nothing; the frames folder, the command log, the waveform, the terminal preview and the
// console each watch it through this interface.
#pragma once

#include <cstdint>

#include "sim/frame.h"
#include "sim/report.h"

namespace epdsim {

// The panel's four lines.
enum class Line : std::uint8_t { kCs, kDc, kReset, kBusy };

// A command with all its data, as the controller applied it.
struct CommandRecord {
  std::uint64_t time_ns;  // when its command byte arrived
  std::uint8_t code;
  const char* name;
  const std::uint8_t* data;
  int count;
};

// A memory write from its command byte to the byte that ended it.
struct MemoryWrite {
  std::uint64_t time_ns;  // when its command byte arrived
  std::uint8_t code;
  const char* name;
  long bytes = 0;                                    // data bytes sent
  long dropped = 0;                                  // of those, addressed outside the memory
  int x_low = 0, x_high = 0, y_low = 0, y_high = 0;  // what the kept bytes covered
};

// What the run did, for a summary.
struct RunCounts {
  int frames = 0;                     // displaying refreshes
  int refreshes[kRefreshKinds] = {};  // by kind, loads included
  std::size_t reports = 0;
  std::size_t ghost_reports = 0;  // of those, partial refreshes that left ghosts
  bool driven = false;            // a line or a byte reached the panel
};

class PanelObserver {
 public:
  virtual ~PanelObserver() = default;

  // Whether line_changed and byte_clocked are wanted: only the waveform needs them, and
  // the panel skips them, on its per-byte path, when nobody does.
  virtual bool wants_lines() const { return false; }
  // A line took `level`: chip select, data/command and reset as the program wrote them
  // (unchanged levels included), busy as the panel drove it.
  virtual void line_changed(Line, int /*level*/, std::uint64_t /*time_ns*/) {}
  // A byte was clocked out over `byte_ns` from `time_ns`.
  virtual void byte_clocked(std::uint8_t, std::uint64_t /*time_ns*/, std::uint64_t /*byte_ns*/) {}

  // The reset line fell (held) or rose (released).
  virtual void reset_changed(bool /*held*/, std::uint64_t /*time_ns*/) {}
  virtual void command_applied(const CommandRecord&) {}
  virtual void memory_written(const MemoryWrite&) {}
  // Whether refreshed() is wanted: the panel makes a displaying refresh's frame, a copy
  // of the whole picture, only when someone hears of it (or the panel keeps its frames).
  virtual bool wants_refreshes() const { return true; }
  // `frame` is the picture a displaying refresh left, nullptr for a load.
  virtual void refreshed(const Refresh&, const Frame* /*frame*/) {}
  // The first report of a run of the same kind; later ones only raise its count.
  virtual void reported(const Report&) {}
  // A run of one report ended after more than one: `report.count` says how many.
  virtual void report_repeated(const Report&) {}
  // The run is over; nothing follows.
  virtual void finished(const RunCounts&, std::uint64_t /*time_ns*/) {}
};

}  // namespace epdsim

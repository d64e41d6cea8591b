// A protocol mistake the emulated panel noticed: something a real panel would ignore or
// refuse without a word, or a wait that a real panel would never end.
#pragma once

#include <cstdint>
#include <string>

namespace epdsim {

enum class ReportKind : std::uint8_t {
  kNoChipSelect,     // a byte moved while chip select was high
  kInReset,          // a byte moved while the reset line was low
  kAsleep,           // a byte moved while the panel was in deep sleep
  kBusy,             // a byte moved while the busy line was high
  kUnknownCommand,   // a command byte the controller does not know
  kTooManyData,      // more data bytes than the command takes
  kTooFewData,       // the command ended before all its data bytes came
  kStrayData,        // a data byte with no command under way
  kOutsideMemory,    // a memory byte addressed outside the memory
  kWaitsForever,     // the program waits on the busy line of a sleeping panel
  kGhosts,           // a partial refresh left pixels of an earlier picture on the panel
  kNoUpdateControl,  // an update trigger with no update control byte since reset
};
inline constexpr int kReportKinds = static_cast<int>(ReportKind::kNoUpdateControl) + 1;

struct Report {
  std::uint64_t time_ns = 0;  // when it first happened
  ReportKind kind = ReportKind::kNoChipSelect;
  std::uint8_t command = 0;  // the command under way (the command itself for command faults)
  std::uint8_t byte = 0;     // the first offending byte
  int expected = 0;          // data bytes the command takes (too many, too few)
  int received = 0;          // data bytes it got (too few)
  // Outside memory: the byte column and memory row addressed. Ghosts: the landscape box
  // around them, x from the left edge, y from the top, first and last included.
  int x = 0;
  int y = 0;
  int x_last = 0;
  int y_last = 0;
  long pixels = 0;          // how many (ghosts)
  std::uint64_t count = 1;  // how many times in a row it happened
};

// A short name of the kind ("busy", "unknown-command").
const char* report_name(ReportKind kind);

// Whether a run that makes this report cannot go on: a real program would never return.
bool ends_run(ReportKind kind);

// One sentence saying what went wrong and what the panel did about it.
std::string describe(const Report& report);

}  // namespace epdsim

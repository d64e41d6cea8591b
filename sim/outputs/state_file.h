// The emulated panel's state file (EPD_SIM_STATE): read when the board makes its panel and
// written whole when the run ends, so that the panel remembers from one run to the next as
// a real panel that stays powered does. A file that is not a state this emulator wrote,
// or one damaged since, is refused with one line, and the run starts on a blank panel.
#pragma once

#include <optional>
#include <string>

#include "sim/observer.h"
#include "sim/outputs/failed_outputs.h"
#include "sim/panel.h"
#include "sim/panel_state.h"

namespace epdsim {

// The first line of a state file, before its version.
inline constexpr const char* kStateKind = "epd-sim panel state";
inline constexpr int kStateVersion = 1;

// A state as the file holds it, and back; a text that is not one gives nothing and says why
// in `problem`.
std::string state_text(const PanelState& state);
std::optional<PanelState> parse_state(std::string text, std::string& problem);

// The state in the file, or nothing: no file (a new, blank panel), or a file that is
// refused, which is said on standard error in one line.
std::optional<PanelState> load_state(const std::string& path);

// Writes the panel's state into the file when the run ends.
class StateFile final : public PanelObserver {
 public:
  StateFile(std::string path, const Panel& panel, FailedOutputs& failed)
      : path_(std::move(path)), panel_(panel), failed_(failed) {}

  void finished(const RunCounts&, std::uint64_t) override;

 private:
  std::string path_;
  const Panel& panel_;
  FailedOutputs& failed_;
};

}  // namespace epdsim

// What watches the emulated panel, as the settings ask: the frames folder, the command log,
// the waveform, the terminal preview, the state file, the console, and the end of a run
// that cannot go on.
#pragma once

#include <memory>
#include <vector>

#include "sim/observer.h"
#include "sim/outputs/failed_outputs.h"
#include "sim/panel.h"
#include "sim/settings.h"

namespace epdsim {

class Outputs {
 public:
  // Opens every output the settings name for `panel`, which they are to watch; an output
  // that cannot be opened says so on standard error, is counted in `failed` and is left
  // out.
  Outputs(const BoardSettings& settings, Panel& panel, FailedOutputs& failed);
  ~Outputs();
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;

  // What could not be written whole.
  FailedOutputs& failed() { return failed_; }
  // The outputs, in the order they are to hear of each event.
  const std::vector<std::unique_ptr<PanelObserver>>& observers() const { return observers_; }

 private:
  FailedOutputs& failed_;
  std::vector<std::unique_ptr<PanelObserver>> observers_;
};

}  // namespace epdsim

// What watches the emulated panel, as the settings ask: the frames folder, the command log,
// the waveform, the terminal preview, the console, and the end of a run that cannot go on.
#pragma once

#include <memory>
#include <vector>

#include "sim/observer.h"
#include "sim/outputs/failed_outputs.h"
#include "sim/settings.h"

namespace epdsim {

class Panel;

class Outputs {
 public:
  // Opens every output the settings name and sets it watching `panel`. An output that
  // cannot be opened says so on standard error and is left out.
  Outputs(Panel& panel, const BoardSettings& settings);
  ~Outputs();
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;

  // What could not be written whole; the board adds its trace here before the run ends.
  FailedOutputs& failed() { return failed_; }

 private:
  FailedOutputs failed_;
  std::vector<std::unique_ptr<PanelObserver>> observers_;
};

}  // namespace epdsim

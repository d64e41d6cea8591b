// What watches the emulated panel, as the settings ask: the frames folder, the command log,
// the waveform, the terminal preview, the console, and the end of a run that cannot go on.
#pragma once

#include <memory>
#include <vector>

#include "sim/observer.h"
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

 private:
  std::vector<std::unique_ptr<PanelObserver>> observers_;
};

}  // namespace epdsim

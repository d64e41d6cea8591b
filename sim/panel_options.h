// How the emulated panel is made: which controller it models, and what it keeps.
#pragma once

#include <cstdint>

namespace epdsim {

// What the controller does with the red memory after a partial refresh. In display mode 2
// the red memory is the previous picture: a partial refresh drives only the pixels whose
// black and red bits differ. Some controllers copy the black memory into the red one after
// the refresh (kCopy); others keep what was written into it (kKeep), so that a program that
// never rewrites it leaves pixels of earlier windows on the panel.
enum class PartialModel { kCopy, kKeep };

struct PanelOptions {
  // Keep every frame shown and every refresh in memory (tests); a long run keeps none.
  bool keep_frames = false;
  PartialModel partial = PartialModel::kCopy;
  std::uint64_t powered_since_ms = 0;  // when it came up blank, on the board's clock
};

}  // namespace epdsim

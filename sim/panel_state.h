// What a panel that stays powered keeps from one run of a program to the next: its two
// memories and its registers, what its pixels show, whether it sleeps, how many frames it
// has shown, and since when it has been powered. The emulated panel gives it and takes it
// back; the state file (sim/outputs/state_file.h) keeps it between runs.
#pragma once

#include <cstdint>

#include "sim/picture.h"
#include "sim/registers.h"

namespace epdsim {

// Never written since power-up: a white black memory and an empty red one.
inline constexpr Memory kBlankBlackMemory = [] {
  Memory memory{};
  memory.fill(0xFF);
  return memory;
}();

// A new panel's, unless given.
struct PanelState {
  Memory black = kBlankBlackMemory;
  Memory red{};
  Picture shown;
  Registers registers = kRegisterDefaults;
  bool update_control_set = false;  // 0x22 written since the last reset
  bool asleep = false;
  int frames = 0;                      // displaying refreshes since power-up
  std::uint64_t powered_since_ms = 0;  // on the board's clock

  friend bool operator==(const PanelState&, const PanelState&) = default;
};

}  // namespace epdsim

// What a refresh left on the panel, as the emulated panel tells its outputs: the kinds of
// refresh, one run of the update trigger, and a displayed frame.
#pragma once

#include <cstdint>
#include <string>

#include "sim/picture.h"

namespace epdsim {

enum class RefreshKind : std::uint8_t { kFull, kFast, kBase, kPartial, kLoad };
inline constexpr int kRefreshKinds = 5;

// "full", "fast", "base", "partial", "load".
const char* refresh_name(RefreshKind kind);

// What an update control byte selects: without the display bit it only loads; with it,
// display mode 2 is a partial refresh, and the fast and base-map bytes have kinds of their
// own; every other displaying byte is a full refresh.
RefreshKind refresh_kind(std::uint8_t control);

// One run of the update trigger (master activation).
struct Refresh {
  RefreshKind kind;
  std::uint8_t control;
  std::uint64_t time_ns;  // when the trigger byte arrived
  std::uint64_t busy_ns;
  int frame;  // number of the frame it showed (from 1), 0 for a load
};

// What a displaying refresh left on the panel.
struct Frame {
  int number;  // from 1
  RefreshKind kind;
  std::uint8_t control;
  std::uint64_t time_ns;
  Picture picture;
  // A partial refresh: the pixels whose colour it changed, and what it left from earlier
  // pictures. Both empty for the other refreshes.
  BoxAround changed;
  Ghosts ghosts;
};

// The frame's file name in a frames folder: "003-partial.png".
std::string frame_file_name(const Frame& frame);

}  // namespace epdsim

/*
 * Names the kinds of refresh and sorts update control bytes into them.
 */
#include "sim/frame.h"

#include <cstdio>

#include "panel/facts.h"

namespace epdsim {
namespace {

// Indexed by the value of RefreshKind, so the order must match the enum.
constexpr const char* kRefreshNames[kRefreshKinds] = {"full", "fast", "base", "partial", "load"};

}  // namespace

const char* refresh_name(RefreshKind kind) {
  return kRefreshNames[static_cast<int>(kind)];
}

RefreshKind refresh_kind(std::uint8_t control) {
  if (!(control & EPD_UPDATE_DISPLAY)) {
    return RefreshKind::kLoad;
  }
  // Tested before the two whole-byte matches, so any displaying byte with this bit is partial.
  if (control & EPD_UPDATE_MODE_2) {
    return RefreshKind::kPartial;
  }
  if (control == EPD_UPDATE_FAST) {
    return RefreshKind::kFast;
  }
  if (control == EPD_UPDATE_BASE_MAP) {
    return RefreshKind::kBase;
  }
  return RefreshKind::kFull;
}

std::string frame_file_name(const Frame& frame) {
  char name[32];
  std::snprintf(name, sizeof name, "%03d-%s.png", frame.number, refresh_name(frame.kind));
  return name;
}

}  // namespace epdsim

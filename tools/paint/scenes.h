// The demo's pictures, drawn from scratch in the panel's landscape view (250 x 122).
#pragma once

#include <filesystem>

#include "tools/paint/canvas.h"

namespace epdpaint {

// The faces the pictures use, from one folder of DejaVu fonts.
struct Fonts {
  explicit Fonts(const std::filesystem::path& dir);
  std::filesystem::path regular;
  std::filesystem::path bold;
};

// A test card with orientation marks, grid, checkerboards, a target and two tone ramps.
Canvas test_card(const Fonts& fonts);
// A lighthouse on a rock at sea under a red sun.
Canvas lighthouse(const Fonts& fonts);
// The clock's base picture: title band, a frame round the white clock area, labels.
Canvas counter_base(const Fonts& fonts);
// Ten digits 0 to 9 side by side, each 32 wide and 64 tall, upright.
Canvas digits(const Fonts& fonts);
// The clock's colon, 32 wide and 64 tall.
Canvas colon(const Fonts& fonts);

}  // namespace epdpaint

// Each pixel's target before its error is diffused: the mix of inks that comes closest to its
// colour, and whether it may take red.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/image/image.h"
#include "tools/image/ink_mix.h"

namespace epdimg {

// An error too small to move anything, a hundredth of an 8-bit step of white's light.
inline constexpr float kNegligible2 = 1e-10f;

// A picture's targets, pixel by pixel and row after row, `mixes` for the diffusion to add its
// errors into. They are the thread's own, kept from one picture to the next, and last until
// its next call of find_targets().
struct Targets {
  std::vector<InkMix>& mixes;
  const std::vector<std::uint8_t>& may_take_red;  // 1 where the pixel may take red
};
Targets find_targets(const LinearImage& image);
// Lets go of what a picture larger than the panel took, once its diffusion is done.
void trim_targets();

}  // namespace epdimg

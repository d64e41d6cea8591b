// Error diffusion: each pixel takes one ink and passes what that ink misses on to the
// pixels after it, in the shares of a kernel.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "tools/image/image.h"

namespace epdimg {

struct Spread {
  int dx;
  int dy;
  float weight;
};
using Kernel = std::span<const Spread>;

inline constexpr Spread kFloydSteinberg[] = {
    {1, 0, 7 / 16.0f}, {-1, 1, 3 / 16.0f}, {0, 1, 5 / 16.0f}, {1, 1, 1 / 16.0f}};
// Atkinson passes on only three quarters of the error, which keeps highlights clean.
inline constexpr Spread kAtkinson[] = {{1, 0, 1 / 8.0f}, {2, 0, 1 / 8.0f}, {-1, 1, 1 / 8.0f},
                                       {0, 1, 1 / 8.0f}, {1, 1, 1 / 8.0f}, {0, 2, 1 / 8.0f}};

// Hands the shares of a pixel's error at (x, y) to the pixels after it in `carried` (the
// picture's pixels, row after row); shares that fall outside the picture are dropped.
// `add_share(pixel, weight)` adds `weight` times the error to a pixel.
template <typename Carried, typename AddShare>
void spread_error(std::vector<Carried>& carried, int width, int height, int x, int y, Kernel kernel,
                  AddShare add_share) {
  for (const Spread& s : kernel) {
    const int nx = x + s.dx;
    const int ny = y + s.dy;
    if (nx >= 0 && nx < width && ny < height) {
      add_share(carried[static_cast<std::size_t>(ny) * width + nx], s.weight);
    }
  }
}

// The error spread in linear light, where the inks' light mixes as it does on the way to the
// eye: each colour is first taken to the mix of inks that comes closest to it (ink_mix.h).
InkImage diffuse_in_light(const LinearImage& image, Kernel kernel);
// diffuse_in_light() with kFloydSteinberg, four rows at a time: the same inks, sooner.
InkImage diffuse_four_rows(const LinearImage& image);

// The error spread in CIELAB, as --dither floyd did before diffusion in light.
InkImage diffuse_in_lab(const LinearImage& image, Kernel kernel);

}  // namespace epdimg

// The converter's colour steps: the quick nearest ink against the system's cube roots.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/image/image.h"
#include "tools/image/lab.h"

namespace {

using epdimg::Ink;
using epdimg::Linear;

Linear from_srgb(int r, int g, int b) {
  return {epdimg::srgb_to_linear(static_cast<std::uint8_t>(r)),
          epdimg::srgb_to_linear(static_cast<std::uint8_t>(g)),
          epdimg::srgb_to_linear(static_cast<std::uint8_t>(b))};
}

Linear between(const Linear& p, const Linear& q, float t) {
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t};
}

// Pictures converted without dithering keep their inks byte for byte, so the quick path
// must agree with the system's cube roots everywhere, and above all where two inks are
// nearly as near: each pair of grid neighbours with different inks is split in half twenty
// times, down to the boundary between them.
TEST(NearestInk, QuickPathAgreesWithTheSystemCubeRoots) {
  constexpr int kStep = 17;  // a grid of 16 x 16 x 16 sRGB colours
  int boundaries = 0;
  for (int r = 0; r < 256; r += kStep) {
    for (int g = 0; g < 256; g += kStep) {
      for (int b = 0; b < 256; b += kStep) {
        const Linear c = from_srgb(r, g, b);
        const Ink exact = epdimg::nearest_ink(epdimg::to_lab(c));
        ASSERT_EQ(epdimg::nearest_ink(c), exact) << r << "," << g << "," << b;
        if (r + kStep > 255) {
          continue;
        }
        Linear low = c;
        Linear high = from_srgb(r + kStep, g, b);
        if (epdimg::nearest_ink(epdimg::to_lab(high)) == exact) {
          continue;
        }
        ++boundaries;
        for (int i = 0; i < 20; ++i) {
          const Linear mid = between(low, high, 0.5f);
          const Ink want = epdimg::nearest_ink(epdimg::to_lab(mid));
          ASSERT_EQ(epdimg::nearest_ink(mid), want) << "near " << r << "," << g << "," << b;
          (want == exact ? low : high) = mid;
        }
      }
    }
  }
  EXPECT_GT(boundaries, 100) << "the boundaries were not reached";
}

}  // namespace

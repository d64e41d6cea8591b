// Error diffusion in CIELAB, kept so that pictures made with it can be made again byte for
// byte (the demo's test card is one).
#include <algorithm>

#include "tools/image/diffusion.h"
#include "tools/image/lab.h"

namespace epdimg {
namespace {

// A pixel this close to an ink (well below a visible difference) is that ink exactly:
// rounding in reading must not pile up into stray dots across flat areas of pure ink.
constexpr float kExactDistance2 = 1.0f;

// Colours the inks cannot reach (a saturated blue, say) pile up error without bound;
// holding the carried colour near the palette keeps that from streaking across the picture.
Lab clamp_carried(Lab c) {
  return {std::clamp(c.l, -50.0f, 150.0f), std::clamp(c.a, -150.0f, 150.0f),
          std::clamp(c.b, -150.0f, 150.0f)};
}

}  // namespace

InkImage diffuse_in_lab(const LinearImage& image, Kernel kernel) {
  std::vector<Lab> carried;
  carried.reserve(image.pixels.size());
  for (const Linear& c : image.pixels) {
    carried.push_back(to_lab(c));
  }
  InkImage out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Lab c = clamp_carried(carried[static_cast<std::size_t>(y) * image.width + x]);
      const Ink ink = nearest_ink(c);
      out.at(x, y) = ink;
      const Lab error = c - ink_lab(ink);
      if (distance2(error, {0, 0, 0}) < kExactDistance2) {
        continue;
      }
      spread_error(carried, image.width, image.height, x, y, kernel, [&](Lab& n, float w) {
        n = {n.l + error.l * w, n.a + error.a * w, n.b + error.b * w};
      });
    }
  }
  return out;
}

}  // namespace epdimg

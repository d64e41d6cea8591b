// Error diffusion in linear light, over mixes of the inks.
//
// Every colour is first taken to the mix of inks nearest to it, so what is carried from
// pixel to pixel stays within reach of the inks and no error piles up. Spread in light, the
// inks of a patch then give the light of its mix, which is what the eye sees from a
// distance. Red is taken only where the picture's own colour has a red hue: there the
// carried error may not turn red, and a red share that reaches a pixel without one goes
// on as the grey of its luminance.
#include <vector>

#include "tools/image/diffusion.h"
#include "tools/image/ink_mix.h"

namespace epdimg {
namespace {

// A pixel this close to an ink (well below a visible difference) is that ink exactly:
// rounding in reading must not pile up into stray dots across flat areas of pure ink.
constexpr float kExactDistance2 = 1.0f;

// An error too small to move anything, a hundredth of an 8-bit step of white's light.
constexpr float kNegligible2 = 1e-10f;

constexpr Ink kInks[] = {Ink::kWhite, Ink::kBlack, Ink::kRed};

struct Target {
  InkMix mix;
  bool red;  // whether the pixel may take red
};

Target target_of(const Linear& colour) {
  const Lab lab = quick_lab(colour);
  for (const Ink ink : kInks) {
    if (distance2(lab, ink_lab(ink)) < kExactDistance2) {
      return {ink_alone(ink), ink == Ink::kRed};
    }
  }
  const float allowance = red_allowance(lab);
  return {closest_mix(colour, lab, allowance), allowance > 0};
}

Ink nearest_corner(InkMix m, bool red) {
  Ink best = Ink::kWhite;
  float best_d = light_distance2(m, ink_alone(Ink::kWhite));
  for (const Ink ink : kInks) {
    if (ink == Ink::kRed && !red) {
      continue;
    }
    const float d = light_distance2(m, ink_alone(ink));
    if (d < best_d) {
      best = ink;
      best_d = d;
    }
  }
  return best;
}

}  // namespace

InkImage diffuse_in_light(const LinearImage& image, Kernel kernel) {
  std::vector<InkMix> carried;
  std::vector<bool> may_take_red;
  carried.reserve(image.pixels.size());
  may_take_red.reserve(image.pixels.size());
  for (const Linear& c : image.pixels) {
    const Target t = target_of(c);
    carried.push_back(t.mix);
    may_take_red.push_back(t.red);
  }
  InkImage out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
      const InkMix c = may_take_red[i] ? carried[i] : without_red(carried[i]);
      const Ink ink = nearest_corner(c, may_take_red[i]);
      out.pixels[i] = ink;
      const InkMix corner = ink_alone(ink);
      const InkMix error{c.white - corner.white, c.red - corner.red};
      if (light_distance2(error, {0, 0}) < kNegligible2) {
        continue;
      }
      spread_error(carried, image.width, image.height, x, y, kernel, [&](InkMix& n, float w) {
        n = {n.white + error.white * w, n.red + error.red * w};
      });
    }
  }
  return out;
}

}  // namespace epdimg

// Error diffusion in linear light, over mixes of the inks.
//
// Every colour is first taken to the mix of inks nearest to it, so what is carried from
// pixel to pixel stays within reach of the inks and no error piles up. Spread in light, the
// inks of a patch then give the light of its mix, which is what the eye sees from a
// distance. Red is taken only where the picture's own colour has a red hue: there the
// carried error may not turn red, and a red share that reaches a pixel without one goes
// on as the grey of its luminance.
#include <cstdint>
#include <cstring>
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

Ink nearest_corner(InkMix m, bool red, const MixMetric& metric) {
  Ink best = Ink::kWhite;
  float best_d = metric.distance2(m, ink_alone(Ink::kWhite));
  for (const Ink ink : kInks) {
    if (ink == Ink::kRed && !red) {
      continue;
    }
    const float d = metric.distance2(m, ink_alone(ink));
    if (d < best_d) {
      best = ink;
      best_d = d;
    }
  }
  return best;
}

std::uint32_t bits(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Every bit of the colour stirred into every bit of the hash (MurmurHash3's finish).
std::uint32_t hash(const Linear& c) {
  std::uint32_t h = (bits(c.r) * 0xCC9E2D51u + bits(c.g)) * 0x1B873593u + bits(c.b);
  h ^= h >> 16;
  h *= 0x85EBCA6Bu;
  h ^= h >> 13;
  h *= 0xC2B2AE35u;
  return h ^ h >> 16;
}

bool same(const Linear& a, const Linear& b) {
  return bits(a.r) == bits(b.r) && bits(a.g) == bits(b.g) && bits(a.b) == bits(b.b);
}

// Each pixel's target, worked out once for each colour the picture has: a picture holds far
// fewer colours than pixels (a photograph of the panel's size about a third as many), and
// finding a mix is the costliest step of dithering.
void find_targets(const LinearImage& image, std::vector<InkMix>& mix,
                  std::vector<std::uint8_t>& red) {
  const std::size_t count = image.pixels.size();
  std::size_t size = 16;
  while (size < 2 * count) {
    size *= 2;
  }
  std::vector<std::uint32_t> first(size, 0);  // the first pixel of a colour, plus one
  mix.resize(count);
  red.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const Linear& c = image.pixels[i];
    std::size_t slot = hash(c) & (size - 1);
    while (first[slot] != 0 && !same(image.pixels[first[slot] - 1], c)) {
      slot = (slot + 1) & (size - 1);
    }
    if (first[slot] != 0) {
      mix[i] = mix[first[slot] - 1];
      red[i] = red[first[slot] - 1];
      continue;
    }
    first[slot] = static_cast<std::uint32_t>(i + 1);
    const Target t = target_of(c);
    mix[i] = t.mix;
    red[i] = t.red ? 1 : 0;
  }
}

}  // namespace

InkImage diffuse_in_light(const LinearImage& image, Kernel kernel) {
  std::vector<InkMix> carried;
  std::vector<std::uint8_t> may_take_red;
  find_targets(image, carried, may_take_red);
  const MixMetric metric = mix_metric();
  InkImage out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * image.width + x;
      const bool red = may_take_red[i] != 0;
      const InkMix c = red ? carried[i] : metric.without_red(carried[i]);
      const Ink ink = nearest_corner(c, red, metric);
      out.pixels[i] = ink;
      const InkMix corner = ink_alone(ink);
      const InkMix error{c.white - corner.white, c.red - corner.red};
      if (metric.distance2(error, {0, 0}) < kNegligible2) {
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

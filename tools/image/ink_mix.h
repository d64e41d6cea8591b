// Mixes of the panel's inks: the shares in which a patch of pixels takes white, red and
// black. Seen from a distance a fine pattern of inks gives their light in those shares, so
// the mixes are every colour the panel can show: a triangle in linear light with the three
// inks at its corners.
#pragma once

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "tools/image/image.h"
#include "tools/image/lab.h"

namespace epdimg {

struct InkMix {
  float white;
  float red;  // black takes the rest
};

// The light of a mix.
Linear mix_light(InkMix mix);
// The mix that is one ink alone.
inline InkMix ink_alone(Ink ink) {
  return ink == Ink::kWhite ? InkMix{1, 0} : ink == Ink::kRed ? InkMix{0, 1} : InkMix{0, 0};
}
// The triangle's facts that dithering takes at every pixel, inline so that its loop keeps
// them at hand.
struct MixMetric {
  float white_white, white_red, red_red;  // the steps to white and to red: dot products
  float white_y, red_y;                   // and luminances
  float black_y;                          // black's luminance

  // The squared distance between the light of two mixes: of one (InkMix) or of four in lanes
  // (MixLanes) alike, by the same operations in the same order.
  template <typename Mix>
  auto distance2(const Mix& p, const std::type_identity_t<Mix>& q) const {
    const auto w = p.white - q.white;
    const auto r = p.red - q.red;
    return w * w * white_white + 2 * w * r * white_red + r * r * red_red;
  }
  // Whether black is nearer than white to the grey of white share `w`: w^2 white_white against
  // (w - 1)^2 white_white, as distance2() finds them. The two differ by |2w - 1| white_white
  // and each is rounded by under 4 parts in 2^24, so from 2^-10 to 1000 away from a half the
  // rounding cannot turn their order, which is then w's side of a half.
  bool nearer_black(float w) const {
    const float off = std::fabs(w - 0.5f);
    if (off >= 0x1p-10f && off <= 1000) {
      return w < 0.5f;
    }
    return w * w * white_white < (w - 1) * (w - 1) * white_white;
  }
  // The same for four white shares.
  lanes::Mask nearer_black(lanes::Floats w) const {
    const lanes::Floats off = reinterpret_cast<lanes::Floats>(
        reinterpret_cast<lanes::Mask>(w - 0.5f) & std::int32_t{0x7FFFFFFF});
    return lanes::select((off >= 0x1p-10f) & (off <= 1000), w < 0.5f,
                         w * w * white_white < (w - 1) * (w - 1) * white_white);
  }
  // The white share of the grey of each of four luminances, clamped to the triangle.
  lanes::Floats grey_whites(lanes::Floats y) const {
    const lanes::Floats v = (y - black_y) / white_y;
    const lanes::Floats up = lanes::select(v < 0, lanes::Floats{}, v);
    return lanes::select(1 < up, lanes::Floats{} + 1, up);
  }
  // The grey of a mix's luminance: what a pixel that may not take red keeps of a red share.
  InkMix without_red(InkMix mix) const { return {mix.white + mix.red * red_y / white_y, 0}; }
};
const MixMetric& mix_metric();

inline float light_distance2(InkMix p, InkMix q) {
  return mix_metric().distance2(p, q);
}
inline InkMix without_red(InkMix mix) {
  return mix_metric().without_red(mix);
}

// How much of its way to red a colour may go: 1 for clear reds, pinks, oranges and crimsons,
// 0 for greys, for faint colours and for every hue far from red's (blues, greens, yellows,
// violets), and between at the edges of those. A colour that may not go towards red takes
// no red ink at all.
float red_allowance(Lab colour);
// The same for four colours at once, to the bit.
lanes::Floats red_allowances(const LabLanes& colours);
// Where a colour surely has no red allowance, given its CIELAB estimated_labs(): every colour
// within kLabEstimateError of the estimate has none.
lanes::Mask surely_no_allowance(const LabLanes& estimate);
// Where a colour's rough XYZ (rough_xyzs()) alone shows that it has no red allowance, with
// no cube root taken: a first look quicker than surely_no_allowance(), which it leaves the
// rest to. It takes X no more than Y, and the blues and violets far enough from red's hue.
class RoughlyNoAllowance {
 public:
  RoughlyNoAllowance();
  lanes::Mask operator()(const XyzLanes& rough) const {
    const lanes::Floats over_x = rough.x - rough.y;
    const lanes::Floats over_z = rough.z - rough.y;
    const lanes::Floats y2 = rough.y * rough.y;
    const lanes::Floats z2 = rough.z * rough.z;
    const lanes::Mask blue =
        (rough.y > kLabDelta * kLabDelta * kLabDelta) &
        (over_z * over_z * over_z * y2 > blue_bound_ * (over_x * over_x * over_x * z2));
    return (rough.x <= rough.y) | blue;
  }

 private:
  float blue_bound_;  // the constructor tells what it bounds
};

// The mix that shows `colour` (CIELAB `lab`) best: the one nearest in CIELAB, its way
// towards red cut to `allowance`. With no allowance it is the grey of the same lightness.
InkMix closest_mix(const Linear& colour, Lab lab, float allowance);
// The white share of the grey of each of four colours: closest_mix() with no allowance.
inline lanes::Floats grey_whites(const LinearLanes& colours) {
  return mix_metric().grey_whites(luminance(colours.r, colours.g, colours.b));
}
// The same for four colours at once, to the bit: the search the more colours need it.
struct MixLanes {
  lanes::Floats white, red;
};
MixLanes closest_mixes(const LinearLanes& colours, const LabLanes& labs, lanes::Floats allowances);

}  // namespace epdimg

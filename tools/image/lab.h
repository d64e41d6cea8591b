// CIELAB inside the converter: the form colours are compared in, and the panel's inks in it.
#pragma once

#include <cstddef>
#include <span>

#include "tools/image/image.h"
#include "tools/image/lanes.h"

namespace epdimg {

struct Lab {
  float l, a, b;
};

inline Lab operator-(Lab p, Lab q) {
  return {p.l - q.l, p.a - q.a, p.b - q.b};
}

inline float distance2(Lab p, Lab q) {
  const Lab d = p - q;
  return d.l * d.l + d.a * d.a + d.b * d.b;
}

// Relative to the D65 white.
struct Xyz {
  float x, y, z;
};
Xyz to_xyz(const Linear& c);

// CIELAB (D65) with the system's cube root: the form whose nearest inks every picture
// converted without dithering has always had, byte for byte.
Lab to_lab(const Linear& c);
// The same with a cube root of our own, the same on every machine and quicker: within 2e-3
// of to_lab() (as a distance in CIELAB).
Lab quick_lab(const Linear& c);
Lab quick_lab(const Xyz& c);
// Four colours, and four colours in CIELAB, a lane each.
struct LinearLanes {
  lanes::Floats r, g, b;
};
struct LabLanes {
  lanes::Floats l, a, b;
};
// The squared distance of each of four colours from another four, or from one (an ink, say),
// as distance2() finds it for one.
template <typename To>
lanes::Floats distance2(const LabLanes& p, const To& q) {
  const lanes::Floats l = p.l - q.l;
  const lanes::Floats a = p.a - q.a;
  const lanes::Floats b = p.b - q.b;
  return l * l + a * a + b * b;
}
struct XyzLanes {
  lanes::Floats x, y, z;
};
// Up to four colours a lane each, from `n` in a row: where fewer than four are left, the last
// is repeated.
inline LinearLanes lanes_of(const Linear* c, std::size_t n) {
  if (n == lanes::kLanes) {
    return {lanes::Floats{c[0].r, c[1].r, c[2].r, c[3].r},
            lanes::Floats{c[0].g, c[1].g, c[2].g, c[3].g},
            lanes::Floats{c[0].b, c[1].b, c[2].b, c[3].b}};
  }
  LinearLanes four{};
  for (std::size_t j = 0; j < lanes::kLanes; ++j) {
    const Linear& p = c[j < n ? j : n - 1];
    four.r[j] = p.r;
    four.g[j] = p.g;
    four.b[j] = p.b;
  }
  return four;
}
// Linear light's luminance, and its XYZ (an Xyz or XyzLanes): for one colour or for four in
// lanes alike, by the same operations in the same order, so that a lane has the bits of the
// colour alone.
template <typename V>
V luminance(V r, V g, V b) {
  return 0.2126729f * r + 0.7151522f * g + 0.0721750f * b;
}
template <typename Out, typename V>
Out xyz_of(V r, V g, V b) {
  return {(0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f, luminance(r, g, b),
          (0.0193339f * r + 0.1191920f * g + 0.9503041f * b) / 1.08883f};
}
// quick_lab() of four colours at once: the same bits as four calls, in about the time of one.
LabLanes quick_labs(const LinearLanes& c);
// CIELAB's f(t) turns from a line to the cube root at t = kLabDelta^3.
inline constexpr float kLabDelta = 6.0f / 29.0f;
// CIELAB from f() of each of X, Y and Z.
inline Lab lab_of(float fx, float fy, float fz) {
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}
inline LabLanes lab_of(const XyzLanes& f) {
  return {116 * f.y - 16, 500 * (f.x - f.y), 200 * (f.y - f.z)};
}

// XYZ of four colours for a cheap first look: xyz_of() with its divisions taken into the
// sums, within a few units in the last place of it (Y is luminance() itself).
inline XyzLanes rough_xyzs(const LinearLanes& c) {
  using lanes::Floats;
  const Floats x =
      0.4124564f / 0.95047f * c.r + 0.3575761f / 0.95047f * c.g + 0.1804375f / 0.95047f * c.b;
  const Floats z =
      0.0193339f / 1.08883f * c.r + 0.1191920f / 1.08883f * c.g + 0.9503041f / 1.08883f * c.b;
  return {x, luminance(c.r, c.g, c.b), z};
}

// CIELAB of four colours estimated in single precision from rough_xyzs(): each of L, a and b
// within kLabEstimateError of quick_labs()'s. A lane whose X, Y or Z lies outside
// [0, kLabEstimateTop] has no estimate: it is left out of `estimated`. Each cube root is one
// step of Halley's method from a guess made of the number's bits (within 4 %): a handful of
// vector steps and one division. Taken over every float from kLabDelta^3 to the top, that
// root stays within 1.5e-5 of the true one, which keeps a (500 times a difference of two
// roots) within 0.017 of quick_labs()'s, L and b closer still. Inline, so that a loop over a
// picture keeps its constants at hand.
inline constexpr float kLabEstimateError = 0.03f;
inline constexpr float kLabEstimateTop = 1.0625f;
inline LabLanes estimated_labs(const XyzLanes& xyz, lanes::Mask& estimated) {
  using lanes::Floats;
  const auto within = [](Floats t) { return (t >= 0) & (t <= kLabEstimateTop); };
  estimated = within(xyz.x) & within(xyz.y) & within(xyz.z);
  const auto f = [&](Floats t) {
    const Floats on = lanes::select(estimated, t, Floats{} + 1);  // no estimate: any number
    const Floats third =
        __builtin_convertvector(reinterpret_cast<lanes::Mask>(on), Floats) * (1.0f / 3);
    const Floats guess =
        reinterpret_cast<Floats>(__builtin_convertvector(third, lanes::Mask) + 0x2A5137A0);
    const Floats cube = guess * guess * guess;
    const Floats root = guess * (cube + 2 * on) / (2 * cube + on);
    const Floats line = on * (1 / (3 * kLabDelta * kLabDelta)) + 4.0f / 29.0f;
    return lanes::select(on > kLabDelta * kLabDelta * kLabDelta, root, line);
  };
  return lab_of(XyzLanes{f(xyz.x), f(xyz.y), f(xyz.z)});
}
// lab_f_quick() and lab_f_slope() on four lanes.
lanes::Floats lab_f_quick(lanes::Floats t);
lanes::Floats lab_f_slope(lanes::Floats t, lanes::Floats f);
// lab_f_quick() of many four-lane numbers at once, the same bits, sooner: `f` as long as `t`.
void lab_f_quick(std::span<const lanes::Floats> t, std::span<lanes::Floats> f);
// CIELAB's f(t), its derivative given f(t) from lab_f_quick(), and its inverse.
float lab_f_quick(float t);
float lab_f_slope(float t, float f);
float lab_f_inverse(float f);

// The inks in CIELAB, by Ink.
const Lab& ink_lab(Ink ink);

// The ink nearest in CIELAB to a colour given in CIELAB: white, then black, then red on a tie.
Ink nearest_ink(Lab c);
// The ink nearest to to_lab(c), found mostly through quick_lab().
Ink nearest_ink(const Linear& c);
// nearest_ink() of each colour, found mostly through estimated_labs(), four at a time:
// `inks` as long as `colours`.
void nearest_inks(std::span<const Linear> colours, std::span<Ink> inks);

}  // namespace epdimg

// CIELAB inside the converter: the form colours are compared in, and the panel's inks in it.
#pragma once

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
struct XyzLanes {
  lanes::Floats x, y, z;
};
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
// XYZ of four colours for a cheap first look: xyz_of() with its divisions taken into the
// sums, within a few units in the last place of it (Y is luminance() itself).
XyzLanes rough_xyzs(const LinearLanes& colours);
// CIELAB of four colours estimated in single precision from rough_xyzs(): each of L, a and b
// within kLabEstimateError of quick_labs()'s. A lane whose X, Y or Z lies outside
// [0, kLabEstimateTop] has no estimate: it is left out of `estimated`.
inline constexpr float kLabEstimateError = 0.1f;
inline constexpr float kLabEstimateTop = 1.0625f;
LabLanes estimated_labs(const XyzLanes& rough, lanes::Mask& estimated);
// lab_f_quick() and lab_f_slope() on four lanes.
lanes::Floats lab_f_quick(lanes::Floats t);
// lab_f_quick() of many four-lane numbers at once, the same bits, sooner: `f` as long as `t`.
void lab_f_quick(std::span<const lanes::Floats> t, std::span<lanes::Floats> f);
lanes::Floats lab_f_slope(lanes::Floats t, lanes::Floats f);
// CIELAB's f(t), its derivative given f(t) from lab_f_quick(), and its inverse.
float lab_f_quick(float t);
float lab_f_slope(float t, float f);
float lab_f_inverse(float f);
// CIELAB from f() of each of X, Y and Z.
inline Lab lab_of(float fx, float fy, float fz) {
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}
inline LabLanes lab_of(const XyzLanes& f) {
  return {116 * f.y - 16, 500 * (f.x - f.y), 200 * (f.y - f.z)};
}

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

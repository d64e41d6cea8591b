// Taking a colour to the mix of inks that comes closest to it.
//
// The nearest mix in CIELAB has no formula: a few steps of Gauss-Newton find it, each step
// also tried along the triangle's edges, where the nearest mix of a colour outside the
// triangle lies.
#include "tools/image/ink_mix.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace epdimg {
namespace {

Linear light_of(Ink ink) {
  const Srgb8 c = ink_colour(ink);
  return {srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)};
}

Linear minus(Linear p, Linear q) {
  return {p.r - q.r, p.g - q.g, p.b - q.b};
}

Xyz minus(Xyz p, Xyz q) {
  return {p.x - q.x, p.y - q.y, p.z - q.z};
}

float dot(Linear p, Linear q) {
  return p.r * q.r + p.g * q.g + p.b * q.b;
}

// The triangle: black at its origin, and the steps to white and to red, in light and in XYZ.
struct Triangle {
  Linear black, to_white, to_red;
  Xyz black_xyz, to_white_xyz, to_red_xyz;
  float white_white, white_red, red_red;  // the steps' dot products
  Triangle()
      : black(light_of(Ink::kBlack)),
        to_white(minus(light_of(Ink::kWhite), black)),
        to_red(minus(light_of(Ink::kRed), black)),
        black_xyz(to_xyz(black)),
        to_white_xyz(minus(to_xyz(light_of(Ink::kWhite)), black_xyz)),
        to_red_xyz(minus(to_xyz(light_of(Ink::kRed)), black_xyz)),
        white_white(dot(to_white, to_white)),
        white_red(dot(to_white, to_red)),
        red_red(dot(to_red, to_red)) {}

  Xyz xyz(InkMix m) const {
    return {black_xyz.x + m.white * to_white_xyz.x + m.red * to_red_xyz.x,
            black_xyz.y + m.white * to_white_xyz.y + m.red * to_red_xyz.y,
            black_xyz.z + m.white * to_white_xyz.z + m.red * to_red_xyz.z};
  }
};

const Triangle& triangle() {
  static const Triangle t;
  return t;
}

// The search works on four colours at once, a lane each (lanes.h): each lane takes the steps
// one colour alone would, to the bit. A branch of the search is a mask: a lane keeps a
// candidate only where it is inside the triangle and better.
using lanes::Floats;
using lanes::Mask;
using lanes::select;

Floats splat(float v) {
  return Floats{} + v;
}

// std::max(v, lo), std::min(v, hi) and std::clamp(v, 0, 1), each as the standard library
// compares.
Floats max_of(Floats v, Floats lo) {
  return select(v < lo, lo, v);
}
Floats min_of(Floats v, Floats hi) {
  return select(hi < v, hi, v);
}
Floats clamp_to_unit(Floats v) {
  return min_of(max_of(v, splat(0)), splat(1));
}

MixLanes select(Mask m, const MixLanes& a, const MixLanes& b) {
  return {select(m, a.white, b.white), select(m, a.red, b.red)};
}

Mask inside(const MixLanes& m) {
  return (m.white >= 0) & (m.red >= 0) & (m.white + m.red <= 1);
}

// The nearest point of the triangle in the (white, red) plane.
MixLanes clamp_into_triangle(const MixLanes& m) {
  const MixLanes in{max_of(m.white, splat(0)), max_of(m.red, splat(0))};
  const Floats over = (in.white + in.red - 1) / 2;
  const MixLanes pulled{in.white - over, in.red - over};
  const MixLanes onto_edge = select(pulled.white < 0, MixLanes{splat(0), splat(1)},
                                    select(pulled.red < 0, MixLanes{splat(1), splat(0)}, pulled));
  return select(in.white + in.red > 1, onto_edge, in);
}

// The mix whose light is nearest to the colour's in linear light: the first guess.
MixLanes nearest_in_light(const LinearLanes& colour) {
  const Triangle& t = triangle();
  const Floats r = colour.r - t.black.r;
  const Floats g = colour.g - t.black.g;
  const Floats b = colour.b - t.black.b;
  const float ww = t.white_white;
  const float wr = t.white_red;
  const float rr = t.red_red;
  const Floats cw = r * t.to_white.r + g * t.to_white.g + b * t.to_white.b;
  const Floats cr = r * t.to_red.r + g * t.to_red.g + b * t.to_red.b;
  const float det = ww * rr - wr * wr;
  return clamp_into_triangle({(cw * rr - cr * wr) / det, (ww * cr - wr * cw) / det});
}

Floats dot(const LabLanes& p, const LabLanes& q) {
  return p.l * q.l + p.a * q.a + p.b * q.b;
}

// A mix with what the search takes of it, each worked out once: its XYZ, CIELAB's f() of
// each of those (which give both its CIELAB and the slopes there), and its cost.
struct Point {
  MixLanes mix;
  XyzLanes xyz;
  XyzLanes f;
  Floats cost;
};

Point select(Mask m, const Point& a, const Point& b) {
  return {select(m, a.mix, b.mix),
          {select(m, a.xyz.x, b.xyz.x), select(m, a.xyz.y, b.xyz.y), select(m, a.xyz.z, b.xyz.z)},
          {select(m, a.f.x, b.f.x), select(m, a.f.y, b.f.y), select(m, a.f.z, b.f.z)},
          select(m, a.cost, b.cost)};
}

// The points of a few mixes at once: their cube roots are found side by side.
template <std::size_t N>
std::array<Point, N> points(const std::array<MixLanes, N>& mixes, const LabLanes& target) {
  const Triangle& t = triangle();
  std::array<Point, N> out{};
  std::array<Floats, 3 * N> xyz{};
  for (std::size_t n = 0; n < N; ++n) {
    const MixLanes& m = mixes[n];
    out[n].mix = m;
    out[n].xyz = {t.black_xyz.x + m.white * t.to_white_xyz.x + m.red * t.to_red_xyz.x,
                  t.black_xyz.y + m.white * t.to_white_xyz.y + m.red * t.to_red_xyz.y,
                  t.black_xyz.z + m.white * t.to_white_xyz.z + m.red * t.to_red_xyz.z};
    xyz[3 * n] = out[n].xyz.x;
    xyz[3 * n + 1] = out[n].xyz.y;
    xyz[3 * n + 2] = out[n].xyz.z;
  }
  std::array<Floats, 3 * N> f{};
  lab_f_quick(xyz, f);
  for (std::size_t n = 0; n < N; ++n) {
    out[n].f = {f[3 * n], f[3 * n + 1], f[3 * n + 2]};
    out[n].cost = distance2(lab_of(out[n].f), target);
  }
  return out;
}

Point point(const MixLanes& m, const LabLanes& target) {
  return points<1>({m}, target)[0];
}

// How CIELAB moves with each share at a mix: the columns of the Jacobian.
struct Slopes {
  LabLanes white, red;
};

Slopes slopes(const Point& p) {
  const Triangle& t = triangle();
  const Floats sx = lab_f_slope(p.xyz.x, p.f.x);
  const Floats sy = lab_f_slope(p.xyz.y, p.f.y);
  const Floats sz = lab_f_slope(p.xyz.z, p.f.z);
  const auto column = [&](const Xyz& d) -> LabLanes {
    return {116 * sy * d.y, 500 * (sx * d.x - sy * d.y), 200 * (sy * d.y - sz * d.z)};
  };
  return {column(t.to_white_xyz), column(t.to_red_xyz)};
}

// One Gauss-Newton step from `p` in the open triangle, and one along each edge; the best of
// those that are inside and better than `p`, or `p`, taken in that order. The four points are
// worked out together, their cube roots side by side.
Point step(const Point& p, const LabLanes& target) {
  const MixLanes& m = p.mix;
  const LabLanes lab = lab_of(p.f);
  const LabLanes residual{lab.l - target.l, lab.a - target.a, lab.b - target.b};
  const Slopes j = slopes(p);
  const Floats ww = dot(j.white, j.white);
  const Floats wr = dot(j.white, j.red);
  const Floats rr = dot(j.red, j.red);
  const Floats gw = dot(j.white, residual);
  const Floats gr = dot(j.red, residual);
  const Floats det = ww * rr - wr * wr;
  const LabLanes along{j.red.l - j.white.l, j.red.a - j.white.a, j.red.b - j.white.b};
  const Floats aa = dot(along, along);
  const Floats red = clamp_to_unit((m.red - m.white + 1) / 2 - dot(along, residual) / aa);
  const std::array<MixLanes, 4> candidates{{
      {m.white - (gw * rr - gr * wr) / det, m.red - (ww * gr - wr * gw) / det},
      {clamp_to_unit(m.white - gw / ww), splat(0)},  // the grey edge: no red
      {splat(0), clamp_to_unit(m.red - gr / rr)},    // the edge from black to red: no white
      {1 - red, red},                                // the edge from white to red: no black
  }};
  const Mask tried[] = {det > 0, ww > 0, rr > 0, aa > 0};
  const std::array<Point, 4> q = points(candidates, target);
  Point best = p;
  for (std::size_t n = 0; n < candidates.size(); ++n) {
    best = select(tried[n] & inside(candidates[n]) & (q[n].cost < best.cost), q[n], best);
  }
  return best;
}

constexpr int kSteps = 3;

// The grey of the colour's lightness: the same luminance.
InkMix grey_of(const Linear& colour) {
  const Triangle& t = triangle();
  const float y = to_xyz(colour).y;
  return {std::clamp((y - t.black_xyz.y) / t.to_white_xyz.y, 0.0f, 1.0f), 0};
}

}  // namespace

Linear mix_light(InkMix mix) {
  const Triangle& t = triangle();
  return {t.black.r + mix.white * t.to_white.r + mix.red * t.to_red.r,
          t.black.g + mix.white * t.to_white.g + mix.red * t.to_red.g,
          t.black.b + mix.white * t.to_white.b + mix.red * t.to_red.b};
}

const MixMetric& mix_metric() {
  static const MixMetric metric = [] {
    const Triangle& t = triangle();
    return MixMetric{t.white_white,    t.white_red,    t.red_red,
                     t.to_white_xyz.y, t.to_red_xyz.y, t.black_xyz.y};
  }();
  return metric;
}

// Chroma from 16 to 26, and a hue from 55 degrees to 40 degrees of red's, open the way to red.
// The cosine of the hue angle needs no trigonometry, so every machine agrees on it.
constexpr float kChromaShut = 16, kChromaOpen = 26;
constexpr float kCosineShut = 0.573576f;  // cos 55 degrees
constexpr float kCosineOpen = 0.766044f;  // cos 40 degrees

float red_allowance(Lab colour) {
  return red_allowances({splat(colour.l), splat(colour.a), splat(colour.b)})[0];
}

lanes::Floats red_allowances(const LabLanes& colour) {
  using lanes::Floats;
  using lanes::select;
  const Lab& red = ink_lab(Ink::kRed);
  const Floats squared = colour.a * colour.a + colour.b * colour.b;
  Floats chroma{};
  for (int k = 0; k < lanes::kLanes; ++k) {
    chroma[k] = std::sqrt(squared[k]);
  }
  const float red_chroma = std::sqrt(red.a * red.a + red.b * red.b);
  const Floats cosine = (colour.a * red.a + colour.b * red.b) / (chroma * red_chroma);
  const Floats by_chroma = min_of((chroma - kChromaShut) / (kChromaOpen - kChromaShut), splat(1));
  const Floats by_hue = clamp_to_unit((cosine - kCosineShut) / (kCosineOpen - kCosineShut));
  return select(chroma <= kChromaShut, Floats{}, by_chroma * by_hue);
}

// A hue this far from red's, or further, surely has no allowance: a quarter of a degree past
// where the way to red shuts, room for the errors of the first looks below.
constexpr float kCosineSure = 0.569997f;  // cos 55.25 degrees
constexpr float kSineSure = 0.821647f;    // sin 55.25 degrees

// Red's hue, of length 1.
struct Hue {
  float a, b;
};
const Hue& red_hue() {
  static const Hue red = [] {
    const Lab& ink = ink_lab(Ink::kRed);
    const float chroma = std::sqrt(ink.a * ink.a + ink.b * ink.b);
    return Hue{ink.a / chroma, ink.b / chroma};
  }();
  return red;
}

lanes::Mask surely_no_allowance(const LabLanes& estimate) {
  // The colour lies within sqrt(2) kLabEstimateError of the estimate in the (a, b) plane. Out
  // there, past a chroma of 15.95, that turns its hue by at most a sixth of a degree: so a
  // chroma under 15.95, or a hue 55.25 degrees or more from red's, leaves it no allowance.
  constexpr float kChroma = kChromaShut - 1.5f * kLabEstimateError;
  static_assert(kChroma >= 15.95f && kLabEstimateError <= 0.03f);
  const Hue& red = red_hue();
  const Floats squared = estimate.a * estimate.a + estimate.b * estimate.b;
  const Floats along = estimate.a * red.a + estimate.b * red.b;
  const Mask off_hue = (along <= 0) | (along * along <= kCosineSure * kCosineSure * squared);
  return (squared < kChroma * kChroma) | off_hue;
}

// X no more than Y makes CIELAB's a at most 0 (the rough XYZ strays by too little to matter),
// and the way to red needs a hue within 55 degrees of red's 28, so an a over 1.8.
//
// X and Z over Y make a over 0 and b under 0: a blue or violet. Its hue lies 55.25 degrees or
// more below red's where -b / a > k, k the slope of that hue below the a axis; with a and b
// 500 and 200 times differences of cube roots f, that is fz - fy > 2.5 k (fx - fy). As fx and
// fz are over fy,
//   fz - fy = (Z - Y) / (fz^2 + fz fy + fy^2) > (Z - Y) / (3 fz^2)
//   fx - fy = (X - Y) / (fx^2 + fx fy + fy^2) < (X - Y) / (3 fy^2)
// so (Z - Y) fy^2 > 2.5 k (X - Y) fz^2 is enough, and cubed that is
//   (Z - Y)^3 Y^2 > (2.5 k)^3 (X - Y)^3 Z^2,
// where Y (and so X and Z) is past the turn to the cube root. The quarter degree beyond 55
// covers the rough XYZ and the rounding of both sides for any chroma over 15.95 (turning the
// hue there by thousandths of a degree), and a lower chroma has no allowance anyway.
RoughlyNoAllowance::RoughlyNoAllowance() {
  const Hue& red = red_hue();
  // Red's hue turned 55.25 degrees down: a over 0 and b under 0, as red's is about 28.
  const float a = red.a * kCosineSure + red.b * kSineSure;
  const float b = red.b * kCosineSure - red.a * kSineSure;
  const float k = 2.5f * -b / a;
  blue_bound_ = k * k * k;
}

MixLanes closest_mixes(const LinearLanes& colours, const LabLanes& labs, Floats allowances) {
  Point p = point(nearest_in_light(colours), labs);
  // A lane whose step stays where it is has found its mix: it keeps it while the others go
  // on, as one colour alone stops there.
  for (int i = 0; i < kSteps; ++i) {
    const Point next = step(p, labs);
    const Mask moved = (next.mix.white != p.mix.white) | (next.mix.red != p.mix.red);
    p = select(moved, next, p);
    bool any = false;
    for (int k = 0; k < lanes::kLanes; ++k) {
      any = any || moved[k] != 0;
    }
    if (!any) {
      break;
    }
  }
  MixLanes out{};
  for (int k = 0; k < lanes::kLanes; ++k) {
    const InkMix grey = grey_of({colours.r[k], colours.g[k], colours.b[k]});
    const float allowance = allowances[k];
    const InkMix m{p.mix.white[k], p.mix.red[k]};
    const InkMix mix =
        allowance <= 0 ? grey
                       : InkMix{grey.white + (m.white - grey.white) * allowance, m.red * allowance};
    out.white[k] = mix.white;
    out.red[k] = mix.red;
  }
  return out;
}

InkMix closest_mix(const Linear& colour, Lab lab, float allowance) {
  if (allowance <= 0) {
    return grey_of(colour);
  }
  const MixLanes m = closest_mixes({splat(colour.r), splat(colour.g), splat(colour.b)},
                                   {splat(lab.l), splat(lab.a), splat(lab.b)}, splat(allowance));
  return {m.white[0], m.red[0]};
}

}  // namespace epdimg

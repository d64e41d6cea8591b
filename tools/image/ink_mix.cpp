// Taking a colour to the mix of inks that comes closest to it.
//
// The nearest mix in CIELAB has no formula: a few steps of Gauss-Newton find it, each step
// also tried along the triangle's edges, where the nearest mix of a colour outside the
// triangle lies.
#include "tools/image/ink_mix.h"

#include <algorithm>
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

float dot(Lab p, Lab q) {
  return p.l * q.l + p.a * q.a + p.b * q.b;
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

bool inside(InkMix m) {
  return m.white >= 0 && m.red >= 0 && m.white + m.red <= 1;
}

// The nearest point of the triangle in the (white, red) plane.
InkMix clamp_into_triangle(InkMix m) {
  m = {std::max(m.white, 0.0f), std::max(m.red, 0.0f)};
  if (m.white + m.red > 1) {
    const float over = (m.white + m.red - 1) / 2;
    m = {m.white - over, m.red - over};
    m = m.white < 0 ? InkMix{0, 1} : m.red < 0 ? InkMix{1, 0} : m;
  }
  return m;
}

// The mix whose light is nearest to the colour's in linear light: the first guess.
InkMix nearest_in_light(const Linear& colour) {
  const Triangle& t = triangle();
  const Linear c = minus(colour, t.black);
  const float ww = t.white_white;
  const float wr = t.white_red;
  const float rr = t.red_red;
  const float cw = dot(c, t.to_white);
  const float cr = dot(c, t.to_red);
  const float det = ww * rr - wr * wr;
  return clamp_into_triangle({(cw * rr - cr * wr) / det, (ww * cr - wr * cw) / det});
}

// A mix with what the search takes of it, each worked out once: its XYZ, CIELAB's f() of
// each of those (which give both its CIELAB and the slopes there), and its cost.
struct Point {
  InkMix mix;
  Xyz xyz;
  Xyz f;
  float cost;
};

Point point(InkMix m, Lab target) {
  const Xyz xyz = triangle().xyz(m);
  const Xyz f{lab_f_quick(xyz.x), lab_f_quick(xyz.y), lab_f_quick(xyz.z)};
  return {m, xyz, f, distance2(lab_of(f.x, f.y, f.z), target)};
}

// How CIELAB moves with each share at a mix: the columns of the Jacobian.
struct Slopes {
  Lab white, red;
};

Slopes slopes(const Point& p) {
  const Triangle& t = triangle();
  const float sx = lab_f_slope(p.xyz.x, p.f.x);
  const float sy = lab_f_slope(p.xyz.y, p.f.y);
  const float sz = lab_f_slope(p.xyz.z, p.f.z);
  const auto column = [&](const Xyz& d) -> Lab {
    return {116 * sy * d.y, 500 * (sx * d.x - sy * d.y), 200 * (sy * d.y - sz * d.z)};
  };
  return {column(t.to_white_xyz), column(t.to_red_xyz)};
}

// One Gauss-Newton step from `p` in the open triangle, and one along each edge; the best of
// those that are inside and better than `p`, or `p`.
Point step(const Point& p, Lab target) {
  const InkMix m = p.mix;
  const Lab residual = lab_of(p.f.x, p.f.y, p.f.z) - target;
  const Slopes j = slopes(p);
  const float ww = dot(j.white, j.white);
  const float wr = dot(j.white, j.red);
  const float rr = dot(j.red, j.red);
  const float gw = dot(j.white, residual);
  const float gr = dot(j.red, residual);
  Point best = p;
  const auto consider = [&](InkMix candidate) {
    if (!inside(candidate)) {
      return;
    }
    const Point q = point(candidate, target);
    if (q.cost < best.cost) {
      best = q;
    }
  };
  const float det = ww * rr - wr * wr;
  if (det > 0) {
    consider({m.white - (gw * rr - gr * wr) / det, m.red - (ww * gr - wr * gw) / det});
  }
  if (ww > 0) {  // the grey edge: no red
    consider({std::clamp(m.white - gw / ww, 0.0f, 1.0f), 0});
  }
  if (rr > 0) {  // the edge from black to red: no white
    consider({0, std::clamp(m.red - gr / rr, 0.0f, 1.0f)});
  }
  const Lab along{j.red.l - j.white.l, j.red.a - j.white.a, j.red.b - j.white.b};
  const float aa = dot(along, along);
  if (aa > 0) {  // the edge from white to red: no black
    const float red = std::clamp((m.red - m.white + 1) / 2 - dot(along, residual) / aa, 0.0f, 1.0f);
    consider({1 - red, red});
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
    return MixMetric{t.white_white, t.white_red, t.red_red, t.to_white_xyz.y, t.to_red_xyz.y};
  }();
  return metric;
}

// Chroma from 16 to 26, and a hue from 55 degrees to 40 degrees of red's, open the way to red.
// The cosine of the hue angle needs no trigonometry, so every machine agrees on it.
constexpr float kChromaShut = 16, kChromaOpen = 26;
constexpr float kCosineShut = 0.573576f;  // cos 55 degrees
constexpr float kCosineOpen = 0.766044f;  // cos 40 degrees

float red_allowance(Lab colour) {
  const Lab& red = ink_lab(Ink::kRed);
  const float chroma = std::sqrt(colour.a * colour.a + colour.b * colour.b);
  const float red_chroma = std::sqrt(red.a * red.a + red.b * red.b);
  if (chroma <= kChromaShut) {
    return 0;
  }
  const float cosine = (colour.a * red.a + colour.b * red.b) / (chroma * red_chroma);
  const float by_chroma = std::min((chroma - kChromaShut) / (kChromaOpen - kChromaShut), 1.0f);
  const float by_hue = std::clamp((cosine - kCosineShut) / (kCosineOpen - kCosineShut), 0.0f, 1.0f);
  return by_chroma * by_hue;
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
  // std::min and std::clamp as the one-colour form takes them: min(v, hi) is hi < v ? hi : v.
  const Floats one = Floats{} + 1.0f;
  const Floats zero = Floats{};
  const Floats chroma_way = (chroma - kChromaShut) / (kChromaOpen - kChromaShut);
  const Floats by_chroma = select(one < chroma_way, one, chroma_way);
  const Floats hue_way = (cosine - kCosineShut) / (kCosineOpen - kCosineShut);
  const Floats above = select(hue_way < zero, zero, hue_way);
  const Floats by_hue = select(one < above, one, above);
  return select(chroma <= kChromaShut, zero, by_chroma * by_hue);
}

InkMix closest_mix(const Linear& colour, Lab lab, float allowance) {
  const InkMix grey = grey_of(colour);
  if (allowance <= 0) {
    return grey;
  }
  Point p = point(nearest_in_light(colour), lab);
  for (int i = 0; i < kSteps; ++i) {
    const Point next = step(p, lab);
    if (next.mix.white == p.mix.white && next.mix.red == p.mix.red) {
      break;
    }
    p = next;
  }
  const InkMix m = p.mix;
  return {grey.white + (m.white - grey.white) * allowance, m.red * allowance};
}

}  // namespace epdimg

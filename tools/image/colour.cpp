// Colours: the transfer curve, CIELAB, the inks, and the nearest ink to a colour.
//
// Colours are compared in CIELAB. There red sits far from the grey axis, so no grey ever
// comes out red; plain RGB distance would print mid-grey red.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <span>

#include "tools/image/image.h"
#include "tools/image/lab.h"
#include "tools/image/rows.h"

namespace epdimg {
namespace {

float lab_f(float t) {
  if (t > kLabDelta * kLabDelta * kLabDelta) {
    return std::cbrt(t);
  }
  return t / (3 * kLabDelta * kLabDelta) + 4.0f / 29.0f;
}

// Newton's method from a first guess made of the number's bits: two steps take a guess
// within a few percent to a millionth. For a double (its bits a std::uint64_t) or two in
// lanes (lanes::Doubles and lanes::Bits) alike.
template <typename Real, typename Bits>
Real cube_root_guess(Real t) {
  Bits bits{};
  std::memcpy(&bits, &t, sizeof bits);
  bits = bits / 3 + 0x2A9F7893782DA1CEull;
  Real y{};
  std::memcpy(&y, &bits, sizeof y);
  return y;
}
constexpr int kCubeRootSteps = 2;
template <typename Real>
Real cube_root_step(Real y, Real t) {
  return y - (y * y * y - t) / (3.0 * y * y);
}
template <typename Real, typename Bits>
Real cube_root(Real t) {
  Real y = cube_root_guess<Real, Bits>(t);
  for (int i = 0; i < kCubeRootSteps; ++i) {
    y = cube_root_step(y, t);
  }
  return y;
}

std::uint8_t linear_to_srgb(float linear) {
  const float v =
      linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// The sRGB transfer curve, from a sample in [0, 1] to light.
float srgb_curve(float v) {
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

// Every 8-bit sRGB value in linear light, worked out once: the transfer curve's power is the
// costliest step of reading a large picture.
std::array<float, 256> srgb_table() {
  std::array<float, 256> table{};
  for (int i = 0; i < 256; ++i) {
    table[static_cast<std::size_t>(i)] = srgb_curve(static_cast<float>(i) / 255.0f);
  }
  return table;
}

constexpr Ink kInks[] = {Ink::kWhite, Ink::kBlack, Ink::kRed};

struct Palette {
  Lab lab[3];
  Palette() {
    for (Ink ink : kInks) {
      const Srgb8 c = ink_colour(ink);
      lab[static_cast<int>(ink)] =
          to_lab({srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)});
    }
  }
};

const Palette& palette() {
  static const Palette p;
  return p;
}

// How much nearer the nearest ink must be by quick_lab() for to_lab() to agree, with room
// to spare: the two stand within 2e-3 of each other, so each distance to an ink is within
// 2e-3 of its own, and the distances' rounding adds far less.
constexpr float kQuickLabSlack = 0.01f;

}  // namespace

Xyz to_xyz(const Linear& c) {
  return xyz_of<Xyz>(c.r, c.g, c.b);
}

Lab to_lab(const Linear& c) {
  const Xyz t = to_xyz(c);
  return lab_of(lab_f(t.x), lab_f(t.y), lab_f(t.z));
}

float lab_f_quick(float t) {
  if (t > kLabDelta * kLabDelta * kLabDelta) {
    return static_cast<float>(cube_root<double, std::uint64_t>(t));
  }
  return t / (3 * kLabDelta * kLabDelta) + 4.0f / 29.0f;
}

float lab_f_slope(float t, float f) {
  if (t > kLabDelta * kLabDelta * kLabDelta) {
    return 1 / (3 * f * f);
  }
  return 1 / (3 * kLabDelta * kLabDelta);
}

lanes::Floats lab_f_quick(lanes::Floats t) {
  using Lanes = lanes::Doubles;
  const Lanes low = cube_root<Lanes, lanes::Bits>(Lanes{t[0], t[1]});
  const Lanes high = cube_root<Lanes, lanes::Bits>(Lanes{t[2], t[3]});
  const lanes::Floats root{static_cast<float>(low[0]), static_cast<float>(low[1]),
                           static_cast<float>(high[0]), static_cast<float>(high[1])};
  const lanes::Floats line = t / (3 * kLabDelta * kLabDelta) + 4.0f / 29.0f;
  return lanes::select(t > kLabDelta * kLabDelta * kLabDelta, root, line);
}

void lab_f_quick(std::span<const lanes::Floats> t, std::span<lanes::Floats> f) {
  using Lanes = lanes::Doubles;
  constexpr std::size_t kMost = 16;
  const std::size_t n = std::min(t.size(), kMost);
  Lanes x[2 * kMost];
  Lanes y[2 * kMost];
  for (std::size_t k = 0; k < n; ++k) {
    x[2 * k] = Lanes{t[k][0], t[k][1]};
    x[2 * k + 1] = Lanes{t[k][2], t[k][3]};
  }
  for (std::size_t k = 0; k < 2 * n; ++k) {
    y[k] = cube_root_guess<Lanes, lanes::Bits>(x[k]);
  }
  // Each step across all the roots before the next, so that a processor works on them side
  // by side rather than waiting on each root's divisions in turn.
  for (int i = 0; i < kCubeRootSteps; ++i) {
    for (std::size_t k = 0; k < 2 * n; ++k) {
      y[k] = cube_root_step(y[k], x[k]);
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    const Lanes& low = y[2 * k];
    const Lanes& high = y[2 * k + 1];
    const lanes::Floats root{static_cast<float>(low[0]), static_cast<float>(low[1]),
                             static_cast<float>(high[0]), static_cast<float>(high[1])};
    const lanes::Floats line = t[k] / (3 * kLabDelta * kLabDelta) + 4.0f / 29.0f;
    f[k] = lanes::select(t[k] > kLabDelta * kLabDelta * kLabDelta, root, line);
  }
  if (t.size() > n) {
    lab_f_quick(t.subspan(n), f.subspan(n));
  }
}

lanes::Floats lab_f_slope(lanes::Floats t, lanes::Floats f) {
  const lanes::Floats line = lanes::Floats{} + 1 / (3 * kLabDelta * kLabDelta);
  return lanes::select(t > kLabDelta * kLabDelta * kLabDelta, 1 / (3 * f * f), line);
}

float lab_f_inverse(float f) {
  if (f > kLabDelta) {
    return f * f * f;
  }
  return 3 * kLabDelta * kLabDelta * (f - 4.0f / 29.0f);
}

Lab quick_lab(const Xyz& t) {
  return lab_of(lab_f_quick(t.x), lab_f_quick(t.y), lab_f_quick(t.z));
}

Lab quick_lab(const Linear& c) {
  return quick_lab(to_xyz(c));
}

LabLanes quick_labs(const LinearLanes& c) {
  const XyzLanes t = xyz_of<XyzLanes>(c.r, c.g, c.b);
  return lab_of(XyzLanes{lab_f_quick(t.x), lab_f_quick(t.y), lab_f_quick(t.z)});
}

const Lab& ink_lab(Ink ink) {
  return palette().lab[static_cast<int>(ink)];
}

Ink nearest_ink(Lab c) {
  const Palette& p = palette();
  Ink best = Ink::kWhite;
  float best_d = distance2(c, p.lab[0]);
  for (Ink ink : kInks) {
    const float d = distance2(c, p.lab[static_cast<int>(ink)]);
    if (d < best_d) {
      best = ink;
      best_d = d;
    }
  }
  return best;
}

// The quick form decides unless the two nearest inks stand too close to call: then the
// system's cube roots decide, as they always have.
Ink nearest_ink(const Linear& c) {
  const Lab q = quick_lab(c);
  const Palette& p = palette();
  float d[3];
  int best = 0;
  for (int i = 0; i < 3; ++i) {
    d[i] = distance2(q, p.lab[i]);
    best = d[i] < d[best] ? i : best;  // white, then black, then red on a tie
  }
  const float runner_up = std::min(d[(best + 1) % 3], d[(best + 2) % 3]);
  const float clear = std::sqrt(d[best]) + kQuickLabSlack;
  if (runner_up > clear * clear) {
    return static_cast<Ink>(best);
  }
  return nearest_ink(to_lab(c));
}

// The estimate decides where the nearest ink leads the next by more than twice what the
// estimate and quick_lab() together may stray from to_lab() as a distance: sqrt(3) times the
// estimate's error in each of L, a and b, and kQuickLabSlack.
void nearest_inks(std::span<const Linear> colours, std::span<Ink> inks) {
  using lanes::Floats;
  using lanes::Mask;
  using lanes::select;
  constexpr float kSlack = 2 * (1.7321f * kLabEstimateError + kQuickLabSlack);
  const Palette& p = palette();
  const std::size_t count = colours.size();
  for (std::size_t k = 0; k < count; k += lanes::kLanes) {
    const std::size_t n = std::min<std::size_t>(lanes::kLanes, count - k);
    Mask estimated{};
    const LabLanes lab = estimated_labs(rough_xyzs(lanes_of(&colours[k], n)), estimated);
    Floats d[3];
    for (int i = 0; i < 3; ++i) {
      d[i] = distance2(lab, p.lab[i]);
    }
    // The nearest (white, then black, then red on a tie) and the next nearest.
    const Mask black_first = d[1] < d[0];
    const Floats near01 = select(black_first, d[1], d[0]);
    const Floats far01 = select(black_first, d[0], d[1]);
    const Mask red_first = d[2] < near01;
    const Floats best = select(red_first, d[2], near01);
    const Floats next = select(red_first, near01, select(d[2] < far01, d[2], far01));
    const Mask ink = select(red_first, Mask{} + 2, select(black_first, Mask{} + 1, Mask{}));
    // next > (sqrt(best) + kSlack)^2, without the root.
    const Floats lead = next - best - kSlack * kSlack;
    const Mask clear = estimated & (lead > 0) & (lead * lead > 4 * kSlack * kSlack * best);
    for (std::size_t j = 0; j < n; ++j) {
      inks[k + j] = clear[j] != 0 ? static_cast<Ink>(ink[j]) : nearest_ink(colours[k + j]);
    }
  }
}

Srgb8 blend_in_lab(Srgb8 from, Srgb8 to, double t) {
  auto lab = [](Srgb8 c) {
    return to_lab({srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)});
  };
  const Lab p = lab(from);
  const Lab q = lab(to);
  const auto s = static_cast<float>(t);
  const Lab m{p.l + (q.l - p.l) * s, p.a + (q.a - p.a) * s, p.b + (q.b - p.b) * s};
  const float fy = (m.l + 16) / 116;
  const float x = 0.95047f * lab_f_inverse(fy + m.a / 500);
  const float y = lab_f_inverse(fy);
  const float z = 1.08883f * lab_f_inverse(fy - m.b / 200);
  return {linear_to_srgb(3.2404542f * x - 1.5371385f * y - 0.4985314f * z),
          linear_to_srgb(-0.9692660f * x + 1.8760108f * y + 0.0415560f * z),
          linear_to_srgb(0.0556434f * x - 0.2040259f * y + 1.0572252f * z)};
}

const std::array<float, 256>& srgb_to_linear_table() {
  static const std::array<float, 256> table = srgb_table();
  return table;
}

// v / max is the same number in every depth (100 / 255 and 25700 / 65535 round alike), so
// the same colour stored in 8 or 16 bits gives the same light.
std::vector<float> transfer_table(int max_value, float gamma) {
  std::vector<float> table(static_cast<std::size_t>(max_value) + 1);
  for (int i = 0; i <= max_value; ++i) {
    const float v = static_cast<float>(i) / static_cast<float>(max_value);
    table[static_cast<std::size_t>(i)] = gamma == 0 ? srgb_curve(v) : std::pow(v, gamma);
  }
  return table;
}

const std::vector<float>& srgb16_to_linear_table() {
  static const std::vector<float> table = transfer_table(65535, 0);
  return table;
}

float srgb_to_linear(std::uint8_t value) {
  return srgb_to_linear_table()[value];
}

Srgb8 ink_colour(Ink ink) {
  const unsigned rgb = EPD_INK_RGB(static_cast<unsigned>(ink));
  return {static_cast<std::uint8_t>(EPD_RGB_RED(rgb)),
          static_cast<std::uint8_t>(EPD_RGB_GREEN(rgb)),
          static_cast<std::uint8_t>(EPD_RGB_BLUE(rgb))};
}

}  // namespace epdimg

// Mapping light to the panel's three inks, nearest or with error diffusion.
//
// Colours are compared in CIELAB. There red sits far from the grey axis, so no grey, and no
// error spread from greys, ever comes out red; plain RGB distance would print mid-grey red.
#include <algorithm>
#include <cmath>

#include "tools/image/image.h"

namespace epdimg {
namespace {

struct Lab {
  float l, a, b;
};

Lab operator-(Lab p, Lab q) {
  return {p.l - q.l, p.a - q.a, p.b - q.b};
}

float lab_f(float t) {
  constexpr float kDelta = 6.0f / 29.0f;
  if (t > kDelta * kDelta * kDelta) {
    return std::cbrt(t);
  }
  return t / (3 * kDelta * kDelta) + 4.0f / 29.0f;
}

float lab_f_inverse(float f) {
  constexpr float kDelta = 6.0f / 29.0f;
  if (f > kDelta) {
    return f * f * f;
  }
  return 3 * kDelta * kDelta * (f - 4.0f / 29.0f);
}

std::uint8_t linear_to_srgb(float linear) {
  const float v =
      linear <= 0.0031308f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
  return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}

// D65 white point.
Lab to_lab(const Linear& c) {
  const float x = (0.4124564f * c.r + 0.3575761f * c.g + 0.1804375f * c.b) / 0.95047f;
  const float y = 0.2126729f * c.r + 0.7151522f * c.g + 0.0721750f * c.b;
  const float z = (0.0193339f * c.r + 0.1191920f * c.g + 0.9503041f * c.b) / 1.08883f;
  const float fx = lab_f(x);
  const float fy = lab_f(y);
  const float fz = lab_f(z);
  return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

constexpr Ink kInks[] = {Ink::kWhite, Ink::kBlack, Ink::kRed};

Lab ink_lab(Ink ink) {
  const Srgb8 c = ink_colour(ink);
  return to_lab({srgb_to_linear(c.r), srgb_to_linear(c.g), srgb_to_linear(c.b)});
}

struct Palette {
  Lab lab[3];
  Palette() {
    for (Ink ink : kInks) {
      lab[static_cast<int>(ink)] = ink_lab(ink);
    }
  }
};

const Palette& palette() {
  static const Palette p;
  return p;
}

float distance2(Lab p, Lab q) {
  const Lab d = p - q;
  return d.l * d.l + d.a * d.a + d.b * d.b;
}

Ink nearest(Lab c) {
  Ink best = Ink::kWhite;
  float best_d = distance2(c, palette().lab[0]);
  for (Ink ink : kInks) {
    const float d = distance2(c, palette().lab[static_cast<int>(ink)]);
    if (d < best_d) {
      best = ink;
      best_d = d;
    }
  }
  return best;
}

struct Spread {
  int dx;
  int dy;
  float weight;
};

constexpr Spread kFloydSteinberg[] = {
    {1, 0, 7 / 16.0f}, {-1, 1, 3 / 16.0f}, {0, 1, 5 / 16.0f}, {1, 1, 1 / 16.0f}};
// Atkinson passes on only three quarters of the error, which keeps highlights clean.
constexpr Spread kAtkinson[] = {{1, 0, 1 / 8.0f}, {2, 0, 1 / 8.0f}, {-1, 1, 1 / 8.0f},
                                {0, 1, 1 / 8.0f}, {1, 1, 1 / 8.0f}, {0, 2, 1 / 8.0f}};

// A pixel this close to an ink (well below a visible difference) is that ink exactly:
// rounding in reading must not pile up into stray dots across flat areas of pure ink.
constexpr float kExactDistance2 = 1.0f;

// Colours the inks cannot reach (a saturated blue, say) pile up error without bound;
// holding the carried colour near the palette keeps that from streaking across the picture.
Lab clamp_carried(Lab c) {
  return {std::clamp(c.l, -50.0f, 150.0f), std::clamp(c.a, -150.0f, 150.0f),
          std::clamp(c.b, -150.0f, 150.0f)};
}

template <std::size_t N>
InkImage diffuse(const LinearImage& image, const Spread (&kernel)[N]) {
  std::vector<Lab> carried;
  carried.reserve(image.pixels.size());
  for (const Linear& c : image.pixels) {
    carried.push_back(to_lab(c));
  }
  InkImage out(image.width, image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const Lab c = clamp_carried(carried[static_cast<std::size_t>(y) * image.width + x]);
      const Ink ink = nearest(c);
      out.at(x, y) = ink;
      const Lab error = c - palette().lab[static_cast<int>(ink)];
      if (distance2(error, {0, 0, 0}) < kExactDistance2) {
        continue;
      }
      for (const Spread& s : kernel) {
        const int nx = x + s.dx;
        const int ny = y + s.dy;
        if (nx < 0 || nx >= image.width || ny >= image.height) {
          continue;
        }
        Lab& n = carried[static_cast<std::size_t>(ny) * image.width + nx];
        n = {n.l + error.l * s.weight, n.a + error.a * s.weight, n.b + error.b * s.weight};
      }
    }
  }
  return out;
}

}  // namespace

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

float srgb_to_linear(std::uint8_t value) {
  const float v = value / 255.0f;
  return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
}

Srgb8 ink_colour(Ink ink) {
  constexpr auto srgb8 = [](unsigned rgb) -> Srgb8 {
    return {static_cast<std::uint8_t>(EPD_RGB_RED(rgb)),
            static_cast<std::uint8_t>(EPD_RGB_GREEN(rgb)),
            static_cast<std::uint8_t>(EPD_RGB_BLUE(rgb))};
  };
  switch (ink) {
    case Ink::kBlack:
      return srgb8(EPD_INK_BLACK_RGB);
    case Ink::kRed:
      return srgb8(EPD_INK_RED_RGB);
    case Ink::kWhite:
      break;
  }
  return srgb8(EPD_INK_WHITE_RGB);
}

InkImage map_inks(const LinearImage& image, Dither dither) {
  switch (dither) {
    case Dither::kFloydSteinberg:
      return diffuse(image, kFloydSteinberg);
    case Dither::kAtkinson:
      return diffuse(image, kAtkinson);
    case Dither::kNone:
      break;
  }
  InkImage out(image.width, image.height);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    out.pixels[i] = nearest(to_lab(image.pixels[i]));
  }
  return out;
}

}  // namespace epdimg

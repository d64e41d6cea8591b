// The blurred ΔE and the red count. Written apart from the converter's own colour code, in
// double precision, so that a fault there does not hide itself here.
#include "bench/image/measure.h"

#include <cmath>
#include <stdexcept>
#include <vector>

#include "bench/image/srgb.h"

namespace epdbench {
namespace {

// Scores a converted picture against its source by taking both into CIELAB. ink_light turns an ink
// picture into linear light, blurred_delta_e blurs two such pictures and averages the distances
// between their pixels, and red_without_red_hue sets each red pixel against the unblurred source.
// The blur comes before the step to Lab, since Lab is not linear and averaging there would give a
// different colour. Pictures of different sizes are refused with an exception before their pixels
// are read.
struct Lab {
  double l, a, b;
};

double srgb8_to_linear(int value) {
  return srgb_to_linear(value / 255.0);
}

// A cube root above (6/29)^3, about 0.0089, and a straight line below, where the root would grow
// too steep near zero. They meet without a jump: at the join the line gives 2/29 + 4/29 = 6/29,
// the root's own value.
double lab_f(double t) {
  constexpr double kDelta = 6.0 / 29.0;
  return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

// D65 white.
Lab to_lab(double r, double g, double b) {
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
  const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
  return {116 * lab_f(y) - 16, 500 * (lab_f(x) - lab_f(y)), 200 * (lab_f(y) - lab_f(z))};
}

Lab to_lab(const epdimg::Linear& c) {
  return to_lab(c.r, c.g, c.b);
}

// One channel of a picture, in double precision.
struct Plane {
  int width, height;
  std::vector<double> values;
  double& at(int x, int y) { return values[static_cast<std::size_t>(y) * width + x]; }
};

// Gives 2 * radius + 1 weights with the peak in the middle: a sigma of 1.5 has a radius of
// ceil(4.5) = 5 and 11 weights. They do not add up to 1, as blur divides by the sum of those it
// used. Sigma must be above zero.
std::vector<double> gaussian(double sigma) {
  const int radius = static_cast<int>(std::ceil(3 * sigma));
  std::vector<double> weights;
  for (int i = -radius; i <= radius; ++i) {
    weights.push_back(std::exp(-i * i / (2 * sigma * sigma)));
  }
  return weights;
}

// A separable blur; near the edges the weights that fall inside the picture count alone.
Plane blur(Plane p, const std::vector<double>& kernel) {
  const int radius = static_cast<int>(kernel.size() / 2);
  // Pass 0 runs along the rows and pass 1 down the columns of its result, so 11 weights cost 22
  // reads a pixel instead of 121.
  for (int pass = 0; pass < 2; ++pass) {
    // A separate output, because writing into p would feed blurred neighbours into the pixels
    // still to come.
    Plane out = p;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        double sum = 0;
        double weight = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int sx = pass == 0 ? x + k : x;
          const int sy = pass == 0 ? y : y + k;
          if (sx >= 0 && sx < p.width && sy >= 0 && sy < p.height) {
            sum += kernel[static_cast<std::size_t>(k + radius)] * p.at(sx, sy);
            weight += kernel[static_cast<std::size_t>(k + radius)];
          }
        }
        // k = 0 lies inside for every pixel, so the divisor is above zero, and a flat picture
        // keeps its value up to the border.
        out.at(x, y) = sum / weight;
      }
    }
    p = std::move(out);
  }
  return p;
}

std::vector<Lab> blurred_lab(const epdimg::LinearImage& image, double sigma) {
  const auto kernel = gaussian(sigma);
  Plane channels[3];
  for (Plane& c : channels) {
    // The planes are sized by the pixel count but blur walks them by width and height, so the two
    // must agree.
    c = {image.width, image.height, std::vector<double>(image.pixels.size())};
  }
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    channels[0].values[i] = image.pixels[i].r;
    channels[1].values[i] = image.pixels[i].g;
    channels[2].values[i] = image.pixels[i].b;
  }
  for (Plane& c : channels) {
    c = blur(std::move(c), kernel);
  }
  std::vector<Lab> lab;
  lab.reserve(image.pixels.size());
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    lab.push_back(to_lab(channels[0].values[i], channels[1].values[i], channels[2].values[i]));
  }
  return lab;
}

constexpr double kPi = 3.14159265358979323846;

double hue_degrees(const Lab& c) {
  return std::atan2(c.b, c.a) * 180 / kPi;
}

const Lab& red_ink_lab() {
  static const Lab lab = [] {
    const epdimg::Srgb8 red = epdimg::ink_colour(epdimg::Ink::kRed);
    return to_lab(srgb8_to_linear(red.r), srgb8_to_linear(red.g), srgb8_to_linear(red.b));
  }();
  return lab;
}

void check_same_size(int w1, int h1, int w2, int h2) {
  if (w1 != w2 || h1 != h2) {
    throw std::invalid_argument("pictures of different sizes");
  }
}

}  // namespace

epdimg::LinearImage ink_light(const epdimg::InkImage& inks) {
  epdimg::LinearImage out{inks.width, inks.height, {}};
  out.pixels.reserve(inks.pixels.size());
  for (const epdimg::Ink ink : inks.pixels) {
    const epdimg::Srgb8 c = epdimg::ink_colour(ink);
    out.pixels.push_back({static_cast<float>(srgb8_to_linear(c.r)),
                          static_cast<float>(srgb8_to_linear(c.g)),
                          static_cast<float>(srgb8_to_linear(c.b))});
  }
  return out;
}

double blurred_delta_e(const epdimg::LinearImage& a, const epdimg::LinearImage& b, double sigma) {
  check_same_size(a.width, a.height, b.width, b.height);
  const std::vector<Lab> p = blurred_lab(a, sigma);
  const std::vector<Lab> q = blurred_lab(b, sigma);
  double sum = 0;
  for (std::size_t i = 0; i < p.size(); ++i) {
    sum += std::hypot(p[i].l - q[i].l, p[i].a - q[i].a, p[i].b - q[i].b);
  }
  return p.empty() ? 0 : sum / static_cast<double>(p.size());
}

bool has_red_hue(const epdimg::Linear& colour) {
  constexpr double kLeastChroma = 15;
  constexpr double kWidestHueDegrees = 60;
  const Lab c = to_lab(colour);
  // Near grey a tiny change in a or b swings the hue widely, so weak colours are turned away
  // before their angle is used.
  if (std::hypot(c.a, c.b) < kLeastChroma) {
    return false;
  }
  // The angles run from -180 to 180, so the difference has to be wrapped: 170 and -170 differ by
  // 340, which becomes -20.
  const double apart = std::remainder(hue_degrees(c) - hue_degrees(red_ink_lab()), 360.0);
  return std::abs(apart) <= kWidestHueDegrees;
}

int red_without_red_hue(const epdimg::LinearImage& source, const epdimg::InkImage& inks) {
  check_same_size(source.width, source.height, inks.width, inks.height);
  int count = 0;
  for (std::size_t i = 0; i < inks.pixels.size(); ++i) {
    // The comparison adds 0 or 1, and the source's hue is worked out for red pixels only.
    count += inks.pixels[i] == epdimg::Ink::kRed && !has_red_hue(source.pixels[i]);
  }
  return count;
}

}  // namespace epdbench

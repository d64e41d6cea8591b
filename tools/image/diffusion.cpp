// Error diffusion in linear light, over mixes of the inks.
//
// Every colour is first taken to the mix of inks nearest to it, so what is carried from
// pixel to pixel stays within reach of the inks and no error piles up. Spread in light, the
// inks of a patch then give the light of its mix, which is what the eye sees from a
// distance. Red is taken only where the picture's own colour has a red hue: there the
// carried error may not turn red, and a red share that reaches a pixel without one goes
// on as the grey of its luminance.
//
// The targets come from targets.h. Here each pixel takes its turn, for any kernel;
// Floyd-Steinberg, the most used, goes four rows at a time in four_rows.cpp, with the same
// inks.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <type_traits>
#include <vector>

#include "tools/image/diffusion.h"
#include "tools/image/ink_mix.h"
#include "tools/image/targets.h"

namespace epdimg {
namespace {

// The nearest of the inks the pixel may take; a tie goes to white, then to black.
inline Ink nearest_corner(InkMix m, bool red, const MixMetric& metric) {
  const float to_white = metric.distance2(m, ink_alone(Ink::kWhite));
  const float to_black = metric.distance2(m, ink_alone(Ink::kBlack));
  Ink best = to_black < to_white ? Ink::kBlack : Ink::kWhite;
  const float best_d = to_black < to_white ? to_black : to_white;
  if (red && metric.distance2(m, ink_alone(Ink::kRed)) < best_d) {
    best = Ink::kRed;
  }
  return best;
}

// The diffusion. Given a kernel known when compiling (an array), its shares are constants;
// away from the picture's right, left and bottom edges they go without a bounds check. Each
// pixel's shares are added as spread_error() adds them: the same sums, the same bits.
template <typename Taps>
InkImage diffuse_with(const LinearImage& image, const Taps& kernel) {
  const Targets targets = find_targets(image);
  std::vector<InkMix>& carried = targets.mixes;
  const std::vector<std::uint8_t>& may_take_red = targets.may_take_red;
  const MixMetric metric = mix_metric();
  InkImage out(image.width, image.height);
  int reach_left = 0;
  int reach_right = 0;
  int reach_down = 0;
  for (const Spread& s : kernel) {
    reach_left = std::max(reach_left, -s.dx);
    reach_right = std::max(reach_right, s.dx);
    reach_down = std::max(reach_down, s.dy);
  }
  const int width = image.width;
  const int height = image.height;
  InkMix* const shares = carried.data();
  const std::uint8_t* const reds = may_take_red.data();
  Ink* const inks = out.pixels.data();
  // One pixel: its ink, and its error passed on. Where every share lands within the picture
  // (`inside`, known when compiling) the share for the pixel on its right goes on in `ahead`,
  // which that pixel adds to what it holds: the same sum, without a trip through memory that
  // would hold up every pixel behind the one before it.
  const auto dither = [&](int x, int y, auto inside, InkMix& ahead) {
    const std::size_t i = static_cast<std::size_t>(y) * width + x;
    InkMix c = shares[i];
    if constexpr (decltype(inside)::value) {
      c = {c.white + ahead.white, c.red + ahead.red};
      ahead = {0, 0};
    }
    const auto pass_on = [&](auto add_share) {
      if constexpr (decltype(inside)::value) {
        for (const Spread& s : kernel) {
          if (s.dy == 0 && s.dx == 1) {
            add_share(ahead, s.weight);
          } else {
            add_share(shares[i + static_cast<std::size_t>(s.dy) * width + s.dx], s.weight);
          }
        }
      } else {
        spread_error(carried, width, height, x, y, kernel, add_share);
      }
    };
    if (reds[i] == 0) {
      // A grey, as most pixels of most pictures are: a red share it was passed is kept as
      // grey, and the terms of red in its distances and in its error's shares would add
      // only zeros, so they are left out. The sums keep their values (a zero may keep its
      // sign, which no comparison sees). White or black exactly, as most of a drawing is,
      // leaves no error to pass on.
      const float w = c.red == 0 ? c.white : metric.without_red(c).white;
      const bool black = metric.nearer_black(w);
      inks[i] = black ? Ink::kBlack : Ink::kWhite;
      const float error = black ? w : w - 1;
      if (error * error * metric.white_white >= kNegligible2) {
        pass_on([&](InkMix& n, float weight) { n.white = n.white + error * weight; });
      }
      return;
    }
    if (c.red == 0 && (c.white == 1 || c.white == 0)) {
      inks[i] = c.white == 1 ? Ink::kWhite : Ink::kBlack;  // an ink exactly: nothing to pass on
      return;
    }
    const Ink ink = nearest_corner(c, true, metric);
    inks[i] = ink;
    const InkMix corner = ink_alone(ink);
    const InkMix error{c.white - corner.white, c.red - corner.red};
    if (metric.distance2(error, {0, 0}) >= kNegligible2) {
      pass_on([&](InkMix& n, float weight) {
        n = {n.white + error.white * weight, n.red + error.red * weight};
      });
    }
  };
  for (int y = 0; y < height; ++y) {
    // The pixels whose shares all land within the picture, from `inner_from` to `inner_to`.
    const bool rows_below = y + reach_down < height;
    const int inner_from = rows_below ? std::min(reach_left, width) : width;
    const int inner_to = rows_below ? std::max(inner_from, width - reach_right) : width;
    InkMix ahead{0, 0};  // a zero share changes no sum (but a zero's sign, which nothing sees)
    int x = 0;
    for (; x < inner_from; ++x) {
      dither(x, y, std::false_type{}, ahead);
    }
    for (; x < inner_to; ++x) {
      dither(x, y, std::true_type{}, ahead);
    }
    if (x < width) {
      InkMix& next = shares[static_cast<std::size_t>(y) * width + x];
      next = {next.white + ahead.white, next.red + ahead.red};
    }
    for (; x < width; ++x) {
      dither(x, y, std::false_type{}, ahead);
    }
  }
  trim_targets();
  return out;
}

}  // namespace

InkImage diffuse_in_light(const LinearImage& image, Kernel kernel) {
  if (kernel.data() == kFloydSteinberg && kernel.size() == std::size(kFloydSteinberg)) {
    return diffuse_four_rows(image);
  }
  if (kernel.data() == kAtkinson && kernel.size() == std::size(kAtkinson)) {
    return diffuse_with(image, kAtkinson);
  }
  return diffuse_with(image, kernel);
}

}  // namespace epdimg

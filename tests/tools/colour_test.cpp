// The converter's colour steps: the quick nearest ink against the system's cube roots, and
// the mix of inks that stands for a colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "tools/image/image.h"
#include "tools/image/ink_mix.h"
#include "tools/image/lab.h"

namespace {

using epdimg::Ink;
using epdimg::InkMix;
using epdimg::Linear;

Linear from_srgb(int r, int g, int b) {
  return {epdimg::srgb_to_linear(static_cast<std::uint8_t>(r)),
          epdimg::srgb_to_linear(static_cast<std::uint8_t>(g)),
          epdimg::srgb_to_linear(static_cast<std::uint8_t>(b))};
}

Linear between(const Linear& p, const Linear& q, float t) {
  return {p.r + (q.r - p.r) * t, p.g + (q.g - p.g) * t, p.b + (q.b - p.b) * t};
}

// Colours where a four-lane or estimated form would part from the one-colour form: a grid of
// sRGB at `step`, and light just either side of where CIELAB's f() turns from its line to the
// cube root, in one channel and in all three.
std::vector<Linear> grid_and_turn(int step) {
  std::vector<Linear> colours;
  for (int r = 0; r < 256; r += step) {
    for (int g = 0; g < 256; g += step) {
      for (int b = 0; b < 256; b += step) {
        colours.push_back(from_srgb(r, g, b));
      }
    }
  }
  float t = 216.0f / 24389.0f;  // (6/29)^3
  for (int i = 0; i < 64; ++i) {
    t = std::nextafter(t, 0.0f);
  }
  for (int i = 0; i < 128; ++i, t = std::nextafter(t, 1.0f)) {
    colours.insert(colours.end(), {{t, t, t}, {t, 0, 0}, {0, 0, t}, {t, 0.3f, 1}, {1, t, 0}});
  }
  return colours;
}

// Light as scaling leaves it, off the 8-bit steps: from a seed that each call moves on.
Linear random_light(std::uint32_t& state) {
  const auto unit = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
  };
  const float r = unit();
  const float g = unit();
  return {r, g, unit()};
}

// Pictures converted without dithering keep their inks byte for byte, so the quick path
// must agree with the system's cube roots everywhere, and above all where two inks are
// nearly as near: each pair of grid neighbours with different inks is split in half twenty
// times, down to the boundary between them.
TEST(NearestInk, QuickPathAgreesWithTheSystemCubeRoots) {
  constexpr int kStep = 17;  // a grid of 16 x 16 x 16 sRGB colours
  int boundaries = 0;
  for (int r = 0; r < 256; r += kStep) {
    for (int g = 0; g < 256; g += kStep) {
      for (int b = 0; b < 256; b += kStep) {
        const Linear c = from_srgb(r, g, b);
        const Ink exact = epdimg::nearest_ink(epdimg::to_lab(c));
        ASSERT_EQ(epdimg::nearest_ink(c), exact) << r << "," << g << "," << b;
        if (r + kStep > 255) {
          continue;
        }
        Linear low = c;
        Linear high = from_srgb(r + kStep, g, b);
        if (epdimg::nearest_ink(epdimg::to_lab(high)) == exact) {
          continue;
        }
        ++boundaries;
        for (int i = 0; i < 20; ++i) {
          const Linear mid = between(low, high, 0.5f);
          const Ink want = epdimg::nearest_ink(epdimg::to_lab(mid));
          ASSERT_EQ(epdimg::nearest_ink(mid), want) << "near " << r << "," << g << "," << b;
          (want == exact ? low : high) = mid;
        }
      }
    }
  }
  EXPECT_GT(boundaries, 100) << "the boundaries were not reached";
}

InkMix mix_for(const Linear& c, float allowance) {
  return epdimg::closest_mix(c, epdimg::quick_lab(c), allowance);
}

// A colour the inks can show is its own mix, wherever it lies in the triangle.
TEST(ClosestMix, AColourTheInksCanShowIsItsOwnMix) {
  const InkMix mixes[] = {{1, 0},       {0, 0},       {0, 1},       {0.5f, 0.5f}, {0.2f, 0.1f},
                          {0.1f, 0.6f}, {0.7f, 0.2f}, {0.3f, 0.3f}, {0, 0.4f}};
  for (const InkMix m : mixes) {
    const InkMix got = mix_for(epdimg::mix_light(m), 1);
    EXPECT_NEAR(got.white, m.white, 2e-3) << m.white << "," << m.red;
    EXPECT_NEAR(got.red, m.red, 2e-3) << m.white << "," << m.red;
  }
}

// Outside the triangle the nearest mix lies on its edge: no black in a light pink, no white
// in a deep red beyond the ink, and a mix never nearer in light than in CIELAB would choose.
TEST(ClosestMix, AColourBeyondTheInksGoesToTheNearestEdge) {
  const InkMix pink = mix_for(from_srgb(252, 196, 204), 1);
  EXPECT_NEAR(pink.white + pink.red, 1, 1e-4);
  EXPECT_GT(pink.white, 0.3f);
  EXPECT_GT(pink.red, 0.3f);
  const InkMix deep = mix_for(from_srgb(214, 24, 46), 1);
  EXPECT_NEAR(deep.red, 1, 0.05);
  EXPECT_NEAR(deep.white, 0, 1e-4);
  // The nearest mix in CIELAB, not in light: no other mix on a fine grid is nearer.
  const Linear c = from_srgb(198, 40, 128);
  const epdimg::Lab lab = epdimg::quick_lab(c);
  const InkMix got = mix_for(c, 1);
  const float best = epdimg::distance2(epdimg::quick_lab(epdimg::mix_light(got)), lab);
  for (int w = 0; w <= 50; ++w) {
    for (int r = 0; w + r <= 50; ++r) {
      const InkMix m{w / 50.0f, r / 50.0f};
      ASSERT_GE(epdimg::distance2(epdimg::quick_lab(epdimg::mix_light(m)), lab), best - 0.01f)
          << "the mix " << m.white << "," << m.red << " is nearer";
    }
  }
}

TEST(ClosestMix, WithoutAllowanceAColourIsTheGreyOfItsLuminance) {
  const Linear blue = from_srgb(38, 84, 160);
  const float luminance = epdimg::to_xyz(blue).y;
  const InkMix grey = mix_for(blue, 0);
  EXPECT_EQ(grey.red, 0);
  EXPECT_NEAR(grey.white, luminance, 1e-6);
  // Half the allowance goes half the way from that grey to the full mix.
  const Linear pink = from_srgb(240, 140, 150);
  const InkMix full = mix_for(pink, 1);
  const InkMix half = mix_for(pink, 0.5f);
  const InkMix none = mix_for(pink, 0);
  EXPECT_NEAR(half.red, full.red / 2, 1e-6);
  EXPECT_NEAR(half.white, (full.white + none.white) / 2, 1e-6);
}

TEST(RedAllowance, OpenForRedHuesShutForTheRest) {
  struct Swatch {
    int r, g, b;
    float allowance;
  };
  const Swatch swatches[] = {
      {0xC8, 0x10, 0x2E, 1}, {255, 0, 0, 1},     {128, 0, 0, 1},    {240, 140, 150, 1},
      {246, 128, 30, 1},     {198, 40, 128, 1},  {0, 0, 0, 0},      {128, 128, 128, 0},
      {255, 255, 255, 0},    {140, 128, 126, 0}, {0, 0, 255, 0},    {38, 84, 160, 0},
      {0, 160, 0, 0},        {255, 255, 0, 0},   {120, 40, 200, 0},
  };
  for (const Swatch& s : swatches) {
    const float got = epdimg::red_allowance(epdimg::quick_lab(from_srgb(s.r, s.g, s.b)));
    EXPECT_FLOAT_EQ(got, s.allowance) << s.r << "," << s.g << "," << s.b;
  }
}

// Turning away from red's hue, and fading towards grey, the allowance shuts by degrees.
TEST(RedAllowance, ShutsSmoothlyAwayFromRed) {
  const epdimg::Lab& red = epdimg::ink_lab(Ink::kRed);
  const float hue = std::atan2(red.b, red.a);
  const auto at = [&](float turn_degrees, float chroma) {
    const float h = hue + turn_degrees * 3.14159265f / 180;
    return epdimg::red_allowance({50, chroma * std::cos(h), chroma * std::sin(h)});
  };
  int between = 0;
  float previous = 1;
  for (int turn = 0; turn <= 70; ++turn) {
    const float a = at(static_cast<float>(turn), 60);
    EXPECT_LE(a, previous) << turn << " degrees";
    EXPECT_LT(previous - a, 0.1f) << turn << " degrees: a step";
    between += a > 0 && a < 1;
    previous = a;
  }
  EXPECT_EQ(at(30, 60), 1);
  EXPECT_EQ(at(-30, 60), 1);
  EXPECT_EQ(at(60, 60), 0);
  EXPECT_EQ(at(-60, 60), 0);
  EXPECT_GT(between, 5);
  EXPECT_EQ(at(0, 15), 0);
  EXPECT_GT(at(0, 21), 0);
  EXPECT_LT(at(0, 21), 1);
}

std::uint32_t bits_of(float v) {
  std::uint32_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The four-lane forms give each lane the one-colour result to the bit: over a grid of sRGB
// colours, and around the point where CIELAB's f() turns from its line to the cube root,
// where a lane that took the other side would differ. Four neighbours of the grid take
// different numbers of steps to their mixes, so a lane that went on after its own search
// ended, or stopped with the others, would differ too.
TEST(Lanes, MatchTheOneColourForms) {
  std::vector<Linear> colours = grid_and_turn(15);
  colours.push_back({0, 0, 0});
  colours.push_back({1, 1, 1});
  while (colours.size() % epdimg::lanes::kLanes != 0) {
    colours.push_back({0.5f, 0.1f, 0.1f});
  }
  for (std::size_t k = 0; k < colours.size(); k += epdimg::lanes::kLanes) {
    const epdimg::LinearLanes four = epdimg::lanes_of(&colours[k], epdimg::lanes::kLanes);
    const epdimg::LabLanes lab = epdimg::quick_labs(four);
    const epdimg::lanes::Floats allowance = epdimg::red_allowances(lab);
    for (int j = 0; j < epdimg::lanes::kLanes; ++j) {
      const Linear& c = colours[k + j];
      const epdimg::Lab one = epdimg::quick_lab(c);
      SCOPED_TRACE(testing::Message() << c.r << ", " << c.g << ", " << c.b);
      EXPECT_EQ(bits_of(lab.l[j]), bits_of(one.l));
      EXPECT_EQ(bits_of(lab.a[j]), bits_of(one.a));
      EXPECT_EQ(bits_of(lab.b[j]), bits_of(one.b));
      EXPECT_EQ(bits_of(allowance[j]), bits_of(epdimg::red_allowance(one)));
    }
    const epdimg::lanes::Floats some_red = allowance + 0.5f;  // every lane searches
    const epdimg::MixLanes mixes = epdimg::closest_mixes(four, lab, some_red);
    for (int j = 0; j < epdimg::lanes::kLanes; ++j) {
      const InkMix alone =
          epdimg::closest_mix(colours[k + j], {lab.l[j], lab.a[j], lab.b[j]}, some_red[j]);
      EXPECT_EQ(bits_of(mixes.white[j]), bits_of(alone.white)) << k + j;
      EXPECT_EQ(bits_of(mixes.red[j]), bits_of(alone.red)) << k + j;
    }
  }
}

// ---- The cheap first look that lets plain greys skip the search ---------------------------

// The estimate stays within its stated error of quick_labs() for every colour a picture can
// hold: a grid over all of sRGB, light just either side of CIELAB's turn from line to cube
// root in each channel, and random linear colours (as scaling makes). Its error stays under
// 0.02, inside the error that the plain greys' tests and the nearest inks' are grown by.
TEST(EstimatedLab, StaysWithinItsErrorOfQuickLab) {
  std::vector<Linear> colours = grid_and_turn(3);
  std::uint32_t state = 5;
  for (int i = 0; i < 100000; ++i) {
    colours.push_back(random_light(state));
  }
  while (colours.size() % epdimg::lanes::kLanes != 0) {
    colours.push_back({0, 0, 0});
  }
  float worst = 0;
  for (std::size_t k = 0; k < colours.size(); k += epdimg::lanes::kLanes) {
    const epdimg::LinearLanes lanes = epdimg::lanes_of(&colours[k], epdimg::lanes::kLanes);
    epdimg::lanes::Mask estimated{};
    const epdimg::LabLanes estimate = epdimg::estimated_labs(epdimg::rough_xyzs(lanes), estimated);
    const epdimg::LabLanes quick = epdimg::quick_labs(lanes);
    for (int j = 0; j < epdimg::lanes::kLanes; ++j) {
      const Linear& c = colours[k + j];
      ASSERT_NE(estimated[j], 0) << c.r << ", " << c.g << ", " << c.b;
      worst =
          std::max({worst, std::fabs(estimate.l[j] - quick.l[j]),
                    std::fabs(estimate.a[j] - quick.a[j]), std::fabs(estimate.b[j] - quick.b[j])});
    }
  }
  EXPECT_LE(worst, 0.02f) << "the estimate strays by " << worst;
  EXPECT_LE(0.02f, epdimg::kLabEstimateError);
}

TEST(EstimatedLab, LeavesOutLightItCannotEstimate) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Linear four[] = {{-0.5f, 0, 0}, {1.2f, 1.2f, 1.2f}, {nan, 0, 0}, {0.5f, 0.5f, inf}};
  epdimg::lanes::Mask estimated{};
  epdimg::estimated_labs(epdimg::rough_xyzs(epdimg::lanes_of(four, epdimg::lanes::kLanes)),
                         estimated);
  for (int j = 0; j < epdimg::lanes::kLanes; ++j) {
    EXPECT_EQ(estimated[j], 0) << "lane " << j;
  }
}

// Where the first look says a colour has no red allowance, no colour within the estimate's
// error of it has any: around the chroma where the allowance opens, and across the hues where
// it shuts, at steps finer than the margin. Both answers must come up, or the test shows
// nothing.
TEST(SurelyNoAllowance, HoldsForEveryColourWithinTheEstimatesError) {
  const epdimg::Lab& red = epdimg::ink_lab(Ink::kRed);
  const float red_hue = std::atan2(red.b, red.a);
  constexpr float kError = epdimg::kLabEstimateError;
  int surely = 0;
  int maybe = 0;
  for (int c = 0; c <= 200; ++c) {
    const float chroma = 14 + static_cast<float>(c) * 0.02f;
    for (int h = -900; h <= 900; ++h) {
      const float hue = red_hue + static_cast<float>(h) * 0.1f * 3.14159265f / 180;
      const float a = chroma * std::cos(hue);
      const float b = chroma * std::sin(hue);
      epdimg::LabLanes four{};
      four.l = epdimg::lanes::Floats{} + 50;
      four.a = epdimg::lanes::Floats{} + a;
      four.b = epdimg::lanes::Floats{} + b;
      if (epdimg::surely_no_allowance(four)[0] == 0) {
        ++maybe;
        continue;
      }
      ++surely;
      for (const float da : {-kError, 0.0f, kError}) {
        for (const float db : {-kError, 0.0f, kError}) {
          ASSERT_EQ(epdimg::red_allowance({50, a + da, b + db}), 0)
              << "chroma " << chroma << ", " << static_cast<float>(h) * 0.1f
              << " degrees from red, moved by " << da << ", " << db;
        }
      }
    }
  }
  EXPECT_GT(surely, 1000);
  EXPECT_GT(maybe, 1000);
  // Nor is a colour next to the red ink ever taken as plain, so that none can be that ink.
  for (const float d : {-1.5f, 0.0f, 1.5f}) {
    epdimg::LabLanes near_red{};
    near_red.l = epdimg::lanes::Floats{} + red.l + d;
    near_red.a = epdimg::lanes::Floats{red.a - 1.5f, red.a, red.a + 1.5f, red.a};
    near_red.b = epdimg::lanes::Floats{red.b, red.b - 1.5f, red.b, red.b + 1.5f};
    const epdimg::lanes::Mask surely_none = epdimg::surely_no_allowance(near_red);
    for (int j = 0; j < epdimg::lanes::kLanes; ++j) {
      EXPECT_EQ(surely_none[j], 0) << "lane " << j;
    }
  }
}

// Black or white for a grey: the quick side-of-a-half answer agrees with the two distances
// everywhere, above all at the floats nearest to a half and at the edges of the quick range.
TEST(MixMetric, NearerBlackAgreesWithTheDistances) {
  const epdimg::MixMetric& metric = epdimg::mix_metric();
  const auto by_distances = [&](float w) {
    return w * w * metric.white_white < (w - 1) * (w - 1) * metric.white_white;
  };
  std::vector<float> whites;
  for (float w : {0.5f, 0.5f + 0x1p-10f, 0.5f - 0x1p-10f, 1000.5f, -999.5f}) {
    for (int i = 0; i < 4096; ++i) {
      whites.push_back(w);
      w = std::nextafter(w, 2000.0f);
    }
  }
  for (float w : {0.5f, 0.5f - 0x1p-10f, 1000.5f, -999.5f}) {
    for (int i = 0; i < 4096; ++i) {
      whites.push_back(w);
      w = std::nextafter(w, -2000.0f);
    }
  }
  for (int i = -20000; i <= 20000; ++i) {
    whites.push_back(static_cast<float>(i) / 10000.0f);
  }
  whites.insert(whites.end(), {0.0f, -0.0f, 1.0f, 1e6f, -1e6f, 1e-30f});
  for (const float w : whites) {
    ASSERT_EQ(metric.nearer_black(w), by_distances(w)) << w;
  }
}

// The quicker look before the estimate, by rough XYZ alone: a colour it takes has no red
// allowance, over all of sRGB and random light, and at the edge of what it takes among the
// blues and violets, found by halving the way from a blue it takes to a violet that may go
// towards red.
TEST(RoughlyNoAllowance, HoldsForEveryColourItTakes) {
  const epdimg::RoughlyNoAllowance roughly_none;
  const auto taken = [&](const Linear& c) {
    return roughly_none(epdimg::rough_xyzs(epdimg::lanes_of(&c, 1)))[0] != 0;
  };
  const auto allowance = [](const Linear& c) {
    return epdimg::red_allowance(epdimg::quick_lab(c));
  };
  std::vector<Linear> colours;
  std::uint32_t state = 9;
  for (int k = 0; k < 200000; ++k) {
    colours.push_back(k < 100000 ? from_srgb(k % 47 * 5, k / 47 % 47 * 5 + 20, k / 2209 * 5)
                                 : random_light(state));
  }
  int edges = 0;
  for (int r = 0; r < 256; r += 15) {
    for (int b = 60; b < 256; b += 15) {
      Linear blue = from_srgb(r / 4, r / 8, b);
      Linear violet = from_srgb(std::min(255, r + 120), 0, b);
      if (!taken(blue) || taken(violet) || allowance(violet) == 0) {
        continue;
      }
      ++edges;
      for (int i = 0; i < 24; ++i) {
        const Linear mid = between(blue, violet, 0.5f);
        (taken(mid) ? blue : violet) = mid;
      }
      colours.push_back(blue);
    }
  }
  EXPECT_GT(edges, 50);
  int none_by_x = 0;
  int blues = 0;
  for (const Linear& c : colours) {
    if (taken(c)) {
      const epdimg::XyzLanes rough = epdimg::rough_xyzs(epdimg::lanes_of(&c, 1));
      ++(rough.x[0] <= rough.y[0] ? none_by_x : blues);
      ASSERT_EQ(allowance(c), 0) << c.r << ", " << c.g << ", " << c.b;
    }
  }
  EXPECT_GT(none_by_x, 50000);
  EXPECT_GT(blues, 10000);
}

// Many cube roots at once give each the bits it has alone, however many there are (past the
// sixteen taken side by side too), on both sides of the turn from line to cube root.
TEST(Lanes, CubeRootsSideBySideMatchOneAtATime) {
  std::vector<epdimg::lanes::Floats> t;
  float v = 216.0f / 24389.0f / 2;
  for (int k = 0; k < 37; ++k) {
    t.push_back(epdimg::lanes::Floats{v, v * 1.7f, v * 2.9f, 1 - v});
    v *= 1.21f;
  }
  for (const std::size_t n : {std::size_t{1}, std::size_t{12}, std::size_t{16}, t.size()}) {
    std::vector<epdimg::lanes::Floats> f(n);
    epdimg::lab_f_quick(std::span<const epdimg::lanes::Floats>(t.data(), n), f);
    for (std::size_t k = 0; k < n; ++k) {
      const epdimg::lanes::Floats alone = epdimg::lab_f_quick(t[k]);
      for (int j = 0; j < epdimg::lanes::kLanes; ++j) {
        ASSERT_EQ(bits_of(f[k][j]), bits_of(alone[j])) << n << " at once, " << k << ", lane " << j;
      }
    }
  }
}

// Four at a time through the estimate, each colour takes the ink nearest_ink() gives it: over
// a grid of sRGB, random light, and colours halved down to the boundaries between two inks,
// where the estimate must hand the choice on.
TEST(NearestInks, AgreeWithNearestInkEverywhere) {
  std::vector<Linear> colours;
  constexpr int kStep = 17;
  for (int r = 0; r < 256; r += kStep) {
    for (int g = 0; g < 256; g += kStep) {
      for (int b = 0; b < 256; b += kStep) {
        const Linear c = from_srgb(r, g, b);
        colours.push_back(c);
        Linear low = c;
        Linear high = from_srgb(std::min(r + kStep, 255), g, b);
        for (int i = 0; i < 24 && epdimg::nearest_ink(low) != epdimg::nearest_ink(high); ++i) {
          const Linear mid = between(low, high, 0.5f);
          colours.push_back(mid);
          (epdimg::nearest_ink(mid) == epdimg::nearest_ink(low) ? low : high) = mid;
        }
      }
    }
  }
  std::uint32_t state = 3;
  for (int i = 0; i < 30001; ++i) {  // not a multiple of four: the last four are partly made up
    colours.push_back(random_light(state));
  }
  colours.push_back({-0.2f, 0.5f, 1.3f});  // light no estimate takes
  std::vector<Ink> inks(colours.size());
  epdimg::nearest_inks(colours, inks);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    ASSERT_EQ(inks[i], epdimg::nearest_ink(colours[i]))
        << colours[i].r << ", " << colours[i].g << ", " << colours[i].b;
  }
}

}  // namespace

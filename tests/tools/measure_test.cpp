// The converter benchmark's measures: the blurred ΔE on pictures whose answer is known, and
// which colours count as having a red hue.
#include <gtest/gtest.h>

#include "bench/image/measure.h"

namespace {

using epdimg::Ink;
using epdimg::Linear;
using epdimg::LinearImage;

constexpr int kW = 40;
constexpr int kH = 30;

LinearImage uniform(Linear colour) {
  return {kW, kH, std::vector<Linear>(kW * kH, colour)};
}

epdimg::InkImage checkerboard() {
  epdimg::InkImage inks(kW, kH);
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      inks.at(x, y) = (x + y) % 2 == 0 ? Ink::kBlack : Ink::kWhite;
    }
  }
  return inks;
}

float srgb_to_linear(int v) {
  return epdimg::srgb_to_linear(static_cast<std::uint8_t>(v));
}

TEST(BlurredDeltaE, IsTheLabDistanceOfUniformPictures) {
  EXPECT_NEAR(epdbench::blurred_delta_e(uniform({1, 1, 1}), uniform({0, 0, 0})), 100, 0.01);
  EXPECT_NEAR(epdbench::blurred_delta_e(uniform({0.2f, 0.3f, 0.4f}), uniform({0.2f, 0.3f, 0.4f})),
              0, 1e-9);
}

TEST(BlurredDeltaE, SeesAnInkPatternAsTheLightItAveragesTo) {
  const LinearImage pattern = epdbench::ink_light(checkerboard());
  // Half the pixels black and half white give half the light: linear 0.5 (sRGB 188), not
  // the sRGB half-way grey 128.
  const float half_light = 0.5f;
  const float srgb_half = srgb_to_linear(128);
  EXPECT_LT(epdbench::blurred_delta_e(pattern, uniform({half_light, half_light, half_light})), 0.5);
  EXPECT_GT(epdbench::blurred_delta_e(pattern, uniform({srgb_half, srgb_half, srgb_half})), 20);
  // Unblurred, every pixel would stand about 50 away from its grey.
  EXPECT_GT(epdbench::blurred_delta_e(pattern, uniform({half_light, half_light, half_light}), 0.1),
            40);
}

TEST(RedHue, RedsOrangesAndPinksHaveItGreysBluesGreensAndYellowsDoNot) {
  struct Swatch {
    int r, g, b;
    bool red;
  };
  const Swatch swatches[] = {
      {0xC8, 0x10, 0x2E, true}, {255, 0, 0, true},      {128, 0, 0, true},
      {246, 128, 30, true},     {240, 140, 150, true},  {198, 40, 128, true},
      {0, 0, 0, false},         {128, 128, 128, false}, {255, 255, 255, false},
      {130, 120, 118, false},   {0, 0, 255, false},     {38, 84, 160, false},
      {0, 160, 0, false},       {255, 255, 0, false},   {120, 40, 200, false},
  };
  for (const Swatch& s : swatches) {
    const Linear c{srgb_to_linear(s.r), srgb_to_linear(s.g), srgb_to_linear(s.b)};
    EXPECT_EQ(epdbench::has_red_hue(c), s.red) << s.r << "," << s.g << "," << s.b;
  }
}

TEST(RedHue, OnlyRedInkWhereTheSourceHasNoRedCounts) {
  LinearImage source = uniform({0.5f, 0.5f, 0.5f});
  const Linear red{srgb_to_linear(0xC8), srgb_to_linear(0x10), srgb_to_linear(0x2E)};
  for (int x = 0; x < kW; ++x) {
    source.pixels[x] = red;  // the top row is red
  }
  epdimg::InkImage inks(kW, kH);
  inks.at(3, 0) = Ink::kRed;    // red on red: fine
  inks.at(4, 5) = Ink::kRed;    // red on grey: counted
  inks.at(5, 5) = Ink::kBlack;  // black on grey: fine
  inks.at(6, 9) = Ink::kRed;    // counted
  EXPECT_EQ(epdbench::red_without_red_hue(source, inks), 2);
}

}  // namespace

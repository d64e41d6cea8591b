// Dithered pictures stay byte for byte what they have always been: the hash of the inks of
// each picture, for each dither. A change to how the converter works its sums (the order of
// a pixel's shares, a step of the colour search done another way) moves some hash here, where
// a test of how a picture looks would pass.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

#include "tools/image/diffusion.h"
#include "tools/image/image.h"

namespace {

using epdimg::Dither;
using epdimg::LinearImage;

LinearImage srgb_picture(int width, int height,
                         const std::function<epdimg::Srgb8(int x, int y)>& colour) {
  LinearImage image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const epdimg::Srgb8 c = colour(x, y);
      image.pixels.push_back(
          {epdimg::srgb_to_linear(c.r), epdimg::srgb_to_linear(c.g), epdimg::srgb_to_linear(c.b)});
    }
  }
  return image;
}

std::uint8_t byte(int v) {
  return static_cast<std::uint8_t>(v & 0xFF);
}

// Every hue at every lightness, reds and pinks among them.
LinearImage sweep(int width, int height) {
  return srgb_picture(width, height, [=](int x, int y) {
    return epdimg::Srgb8{byte(x * 255 / width), byte(y * 255 / height), byte((x + 2 * y) * 3)};
  });
}

// A photograph's worth of colours: each pixel its own.
LinearImage noise(int width, int height) {
  std::uint32_t state = 20;
  return srgb_picture(width, height, [&](int, int) {
    state = state * 1664525u + 1013904223u;
    return epdimg::Srgb8{byte(state >> 8), byte(state >> 16), byte(state >> 24)};
  });
}

// A drawing: runs of a few colours, each met again further on.
LinearImage drawing(int width, int height) {
  static constexpr epdimg::Srgb8 kColours[] = {{255, 255, 255}, {0, 0, 0},       {200, 16, 46},
                                               {128, 128, 128}, {255, 160, 170}, {40, 90, 200}};
  return srgb_picture(width, height, [](int x, int y) { return kColours[(x / 7 + y / 3) % 6]; });
}

std::uint64_t hash_of(const epdimg::InkImage& inks) {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const epdimg::Ink ink : inks.pixels) {
    h = (h ^ static_cast<std::uint8_t>(ink)) * 1099511628211ull;
  }
  return h;
}

struct Case {
  const char* name;
  std::function<LinearImage()> picture;
  std::uint64_t floyd, atkinson, floyd_lab, none;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class DitherOutputTest : public testing::TestWithParam<Case> {};

TEST_P(DitherOutputTest, InksKeepTheirHash) {
  const LinearImage picture = GetParam().picture();
  EXPECT_EQ(hash_of(epdimg::map_inks(picture, Dither::kFloydSteinberg)), GetParam().floyd);
  EXPECT_EQ(hash_of(epdimg::map_inks(picture, Dither::kAtkinson)), GetParam().atkinson);
  EXPECT_EQ(hash_of(epdimg::map_inks(picture, Dither::kFloydSteinbergLab)), GetParam().floyd_lab);
  EXPECT_EQ(hash_of(epdimg::map_inks(picture, Dither::kNone)), GetParam().none);
}

// The panel's size, and sizes at the edges of the diffusion: narrower and shorter than its
// kernels reach, a single row or column, and colours that scaling left off the 8-bit steps.
INSTANTIATE_TEST_SUITE_P(
    Pictures, DitherOutputTest,
    testing::Values(Case{"sweep", [] { return sweep(250, 122); }, 0x817DF08065F096E7ull,
                         0xDE5AF6AEC5D19FBEull, 0x4A015B5FAC3CAAB8ull, 0xCD2704DBB6261F04ull},
                    Case{"noise", [] { return noise(250, 122); }, 0xABDF0EE1C7F0E33Full,
                         0x45CCD90AB6235CC4ull, 0x97BA3B6BBA383700ull, 0xB7F6533EE5CC8CB3ull},
                    Case{"drawing", [] { return drawing(250, 122); }, 0xA6040BAD3B62CFB7ull,
                         0xC6F7FC2F46FB22EDull, 0xAB26F316FA49E2A2ull, 0xFDC02B83B3DC9979ull},
                    Case{"portrait_noise", [] { return noise(122, 250); }, 0x4AA18ABA82A68347ull,
                         0x60E9DC00E27EEC80ull, 0x668CB20530EA369Cull, 0xB7F6533EE5CC8CB3ull},
                    Case{"scaled_noise", [] { return epdimg::fit(noise(97, 61), 250, 122); },
                         0xBCD709F960FB8A32ull, 0xDB0FC5F95719E011ull, 0xF735423D05E213E5ull,
                         0x7E47A686860981F1ull},
                    Case{"small_sweep", [] { return sweep(7, 5); }, 0x7A58FF6D0AF66DEFull,
                         0x13E26BD84E29AD7Dull, 0xCC9EA7DE1BC72747ull, 0x7CB23BBA0D3565F5ull},
                    Case{"one_column", [] { return sweep(1, 17); }, 0x19BA3FCD2BC0A46Bull,
                         0xB10B70D57D0E6251ull, 0x305E0673512CC9A6ull, 0x067BBF4F080A1CC5ull},
                    Case{"two_columns", [] { return noise(2, 9); }, 0xF53109918075805Aull,
                         0x7DD2F11DE32D4A03ull, 0x54D68561F499233Cull, 0x257289ACD0B5CF5Cull},
                    Case{"three_columns", [] { return noise(3, 9); }, 0x1D560B3198B991D1ull,
                         0xD9A6D8AE88B0AD8Dull, 0x49936ED93C7CD594ull, 0xEF500251294DB49Aull},
                    Case{"one_row", [] { return sweep(31, 1); }, 0x432501AD61DCEC52ull,
                         0x034A0D7188BFB6F2ull, 0x43F6F8A275642AB7ull, 0x3131704CD0184E79ull},
                    Case{"two_rows", [] { return noise(29, 2); }, 0x34413EB32846AFF6ull,
                         0x89CF65C3FA38A015ull, 0xFDBCCC495CDE5EB4ull, 0x19F5E634878B5163ull}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Floyd-Steinberg takes four rows at a time, each two pixels behind the one above: it gives
// the inks of one pixel at a time, as the kernel's general path takes them, at every size
// around its band of four rows and the columns it needs to get going and to finish.
TEST(FourRowsAtATime, GiveTheInksOfOnePixelAtATime) {
  // The same kernel elsewhere in memory takes the general path.
  const std::vector<epdimg::Spread> one_at_a_time(std::begin(epdimg::kFloydSteinberg),
                                                  std::end(epdimg::kFloydSteinberg));
  for (const int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 250}) {
    for (const int height : {1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 122}) {
      for (const LinearImage& picture : {noise(width, height), sweep(width, height)}) {
        const epdimg::InkImage expected = epdimg::diffuse_in_light(picture, one_at_a_time);
        const epdimg::InkImage four_rows =
            epdimg::diffuse_in_light(picture, epdimg::kFloydSteinberg);
        ASSERT_EQ(four_rows.pixels, expected.pixels) << width << " x " << height;
      }
    }
  }
}

}  // namespace

// Every PNG colour type and bit depth reads to the same inks; transparency lies on white.
#include <gtest/gtest.h>

#include "tests/tools/png_files.h"
#include "tools/image/image.h"

namespace {

using epdimg::Ink;
using epdtest::PngPicture;

constexpr int kW = 250;
constexpr int kH = 122;

enum class Mark { kPaper, kInk, kRed, kClear };

// Paper everywhere but black at (10, 20), red at (200, 100) where the type has colour,
// and a fully transparent black pixel at (50, 60) where it has alpha.
Mark mark_at(int x, int y) {
  if (x == 10 && y == 20) {
    return Mark::kInk;
  }
  if (x == 200 && y == 100) {
    return Mark::kRed;
  }
  if (x == 50 && y == 60) {
    return Mark::kClear;
  }
  return Mark::kPaper;
}

bool has_colour(int type) {
  return (type & PNG_COLOR_MASK_COLOR) != 0;
}
bool has_alpha(int type) {
  return (type & PNG_COLOR_MASK_ALPHA) != 0;
}

// Samples of one pixel, scaled to the bit depth.
void add_samples(PngPicture& picture, Mark mark) {
  if (picture.color_type == PNG_COLOR_TYPE_PALETTE) {
    picture.samples.push_back(static_cast<std::uint16_t>(mark));
    return;
  }
  const unsigned top = (1u << picture.bit_depth) - 1;
  auto scale = [&](unsigned v) { return static_cast<std::uint16_t>(v * top / 255); };
  epdtest::Rgb c{255, 255, 255};
  if (mark == Mark::kInk || mark == Mark::kClear) {
    c = {0, 0, 0};
  } else if (mark == Mark::kRed && has_colour(picture.color_type)) {
    c = {0xC8, 0x10, 0x2E};
  }
  if (has_colour(picture.color_type)) {
    picture.samples.insert(picture.samples.end(), {scale(c.r), scale(c.g), scale(c.b)});
  } else {
    picture.samples.push_back(scale(c.r));
  }
  if (has_alpha(picture.color_type)) {
    picture.samples.push_back(mark == Mark::kClear ? 0 : static_cast<std::uint16_t>(top));
  }
}

PngPicture marked_picture(int color_type, int bit_depth) {
  PngPicture picture{kW, kH, color_type, bit_depth, {}, {}, {}};
  if (color_type == PNG_COLOR_TYPE_PALETTE) {
    picture.palette = {{255, 255, 255}, {0, 0, 0}, {0xC8, 0x10, 0x2E}, {0, 0, 0}};
    picture.palette_alpha = {255, 255, 255, 0};
  }
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      add_samples(picture, mark_at(x, y));
    }
  }
  return picture;
}

struct Form {
  const char* name;
  int color_type;
  int bit_depth;
};

// Test names carry the case; the value itself need not be printed.
void PrintTo(const Form& c, std::ostream* os) {
  *os << c.name;
}

class ColourTypeTest : public testing::TestWithParam<Form> {};

TEST_P(ColourTypeTest, ReadsToTheSameInks) {
  const Form form = GetParam();
  epdtest::TempDir dir;
  epdtest::write_png(dir / "in.png", marked_picture(form.color_type, form.bit_depth));

  const epdimg::InkImage inks =
      epdimg::map_inks(epdimg::read_png(dir / "in.png"), epdimg::Dither::kNone);

  ASSERT_EQ(inks.width, kW);
  ASSERT_EQ(inks.height, kH);
  const bool colour = has_colour(form.color_type) || form.color_type == PNG_COLOR_TYPE_PALETTE;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      Ink want = Ink::kWhite;
      const bool clear = has_alpha(form.color_type) || form.color_type == PNG_COLOR_TYPE_PALETTE;
      if (mark_at(x, y) == Mark::kInk || (mark_at(x, y) == Mark::kClear && !clear)) {
        want = Ink::kBlack;
      } else if (mark_at(x, y) == Mark::kRed && colour) {
        want = Ink::kRed;
      }
      ASSERT_EQ(inks.at(x, y), want) << "at (" << x << ", " << y << ")";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    EveryForm, ColourTypeTest,
    testing::Values(
        Form{"grey1", PNG_COLOR_TYPE_GRAY, 1}, Form{"grey2", PNG_COLOR_TYPE_GRAY, 2},
        Form{"grey4", PNG_COLOR_TYPE_GRAY, 4}, Form{"grey8", PNG_COLOR_TYPE_GRAY, 8},
        Form{"grey16", PNG_COLOR_TYPE_GRAY, 16}, Form{"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        Form{"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16}, Form{"rgb8", PNG_COLOR_TYPE_RGB, 8},
        Form{"rgb16", PNG_COLOR_TYPE_RGB, 16}, Form{"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        Form{"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16}, Form{"palette2", PNG_COLOR_TYPE_PALETTE, 2},
        Form{"palette4", PNG_COLOR_TYPE_PALETTE, 4}, Form{"palette8", PNG_COLOR_TYPE_PALETTE, 8}),
    [](const testing::TestParamInfo<Form>& info) { return info.param.name; });

TEST(ReadPng, PartialAlphaBlendsWithWhiteInLinearLight) {
  epdtest::TempDir dir;
  // Black at alpha 50%, red at alpha 0, 16-bit grey+alpha and RGBA alike.
  PngPicture grey{2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {}, {}, {0, 128, 0, 0}};
  PngPicture rgba{2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {}, {}, {0, 0, 0, 32768, 65535, 0, 0, 0}};
  epdtest::write_png(dir / "grey.png", grey);
  epdtest::write_png(dir / "rgba.png", rgba);

  for (const char* name : {"grey.png", "rgba.png"}) {
    const epdimg::LinearImage image = epdimg::read_png(dir / name);
    ASSERT_EQ(image.pixels.size(), 2u) << name;
    EXPECT_NEAR(image.at(0, 0).g, 0.5, 0.01) << name;
    EXPECT_FLOAT_EQ(image.at(1, 0).r, 1.0f) << name;
    EXPECT_FLOAT_EQ(image.at(1, 0).g, 1.0f) << name;
  }
}

}  // namespace

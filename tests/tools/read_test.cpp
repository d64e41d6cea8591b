// Every PNG colour type and bit depth reads to the same inks; transparency lies on white.
#include <gtest/gtest.h>

#include <cmath>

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
      epdimg::map_inks(epdimg::read_picture(dir / "in.png"), epdimg::Dither::kNone);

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

// ---- Exactly as libpng reads them ---------------------------------------------------------

// How a file of up to eight bits is stored, and so which way it is read: the usual layout
// (picture chunks, then the end chunk) inflated in one go, a text chunk after the pixels
// sending it through libpng's rows, a gamma other than sRGB's through libpng's simplified
// reader.
struct Stored {
  const char* name;
  int color_type;
  int bit_depth;
  int filter = -1;
  std::size_t idat_bytes = 0;
  bool transparent = false;
  double gamma = 0;
  bool text_at_end = false;
};

void PrintTo(const Stored& c, std::ostream* os) {
  *os << c.name;
}

// Random samples of every kind, opaque, translucent and clear, and the odd width that
// leaves part of each row's last byte unused below eight bits.
PngPicture random_picture(const Stored& s) {
  PngPicture picture{37, 23, s.color_type, s.bit_depth, {}, {}, {}};
  std::uint32_t state = 12345;
  const auto next = [&](unsigned top) {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint16_t>((state >> 8) % (top + 1));
  };
  const unsigned top = (1u << s.bit_depth) - 1;
  if (s.color_type == PNG_COLOR_TYPE_PALETTE) {
    for (unsigned i = 0; i <= top; ++i) {
      picture.palette.push_back({static_cast<png_byte>(next(255)), static_cast<png_byte>(next(255)),
                                 static_cast<png_byte>(next(255))});
      picture.palette_alpha.push_back(static_cast<png_byte>(i % 3 == 0 ? next(255) : 255));
    }
  }
  const int count = picture.width * picture.height * epdtest::channels(s.color_type);
  for (int i = 0; i < count; ++i) {
    picture.samples.push_back(next(top));
  }
  if (s.transparent) {
    picture.transparent = {picture.samples[0], picture.samples[1], picture.samples[2]};
  }
  picture.filter = s.filter;
  picture.idat_bytes = s.idat_bytes;
  picture.gamma = s.gamma;
  picture.text_at_end = s.text_at_end;
  return picture;
}

// libpng's simplified reading of the file as 8-bit sRGB with alpha, each pixel laid on white
// in linear light as the converter lays it.
std::vector<epdimg::Linear> libpng_light(const std::filesystem::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> rgba(PNG_IMAGE_SIZE(image));
  EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) << image.message;
  std::vector<epdimg::Linear> light;
  for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
    const epdimg::Linear c{epdimg::srgb_to_linear(rgba[i]), epdimg::srgb_to_linear(rgba[i + 1]),
                           epdimg::srgb_to_linear(rgba[i + 2])};
    const float alpha = rgba[i + 3] / 255.0f;
    light.push_back(
        {c.r * alpha + (1 - alpha), c.g * alpha + (1 - alpha), c.b * alpha + (1 - alpha)});
  }
  return light;
}

// The light of a picture with a gamma of its own, worked out from its samples: each one
// raised to the power the gamma chunk gives, laid on white by its alpha.
std::vector<epdimg::Linear> gamma_light(const PngPicture& picture) {
  const float top = static_cast<float>((1 << picture.bit_depth) - 1);
  const auto light = [&](float v) {
    return std::pow(v / top, static_cast<float>(1 / picture.gamma));
  };
  const auto on_white = [](float c, float alpha) { return c * alpha + (1 - alpha); };
  const int n = epdtest::channels(picture.color_type);
  std::vector<epdimg::Linear> out;
  for (std::size_t i = 0; i < picture.samples.size(); i += static_cast<std::size_t>(n)) {
    float rgb[3];
    float alpha = 1;
    if (picture.color_type == PNG_COLOR_TYPE_PALETTE) {
      const png_color& c = picture.palette[picture.samples[i]];
      const float top8 = 255;
      rgb[0] = std::pow(c.red / top8, static_cast<float>(1 / picture.gamma));
      rgb[1] = std::pow(c.green / top8, static_cast<float>(1 / picture.gamma));
      rgb[2] = std::pow(c.blue / top8, static_cast<float>(1 / picture.gamma));
      alpha = picture.palette_alpha[picture.samples[i]] / top8;
    } else {
      for (int k = 0; k < 3; ++k) {
        rgb[k] = light(picture.samples[i + static_cast<std::size_t>(n >= 3 ? k : 0)]);
      }
      if (n == 2 || n == 4) {
        alpha = picture.samples[i + static_cast<std::size_t>(n - 1)] / top;
      }
    }
    out.push_back({on_white(rgb[0], alpha), on_white(rgb[1], alpha), on_white(rgb[2], alpha)});
  }
  return out;
}

class StoredTest : public testing::TestWithParam<Stored> {};

// Exactly the light of libpng's sRGB reading; with a gamma of the file's own, the light of
// that gamma (libpng's eight-bit reading would round it to sRGB).
TEST_P(StoredTest, ReadsToTheLightOfLibpngsReading) {
  const Stored& stored = GetParam();
  const bool own_gamma = stored.gamma != 0 && std::abs(stored.gamma - 1 / 2.2) > 1e-4;
  epdtest::TempDir dir;
  const PngPicture picture = random_picture(stored);
  epdtest::write_png(dir / "in.png", picture);
  const epdimg::LinearImage got = epdimg::read_picture(dir / "in.png");
  const std::vector<epdimg::Linear> want =
      own_gamma ? gamma_light(picture) : libpng_light(dir / "in.png");
  const float tolerance = own_gamma ? 1e-6f : 0;
  ASSERT_EQ(got.pixels.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const epdimg::Linear& a = got.pixels[i];
    const epdimg::Linear& b = want[i];
    ASSERT_TRUE(std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
                std::abs(a.b - b.b) <= tolerance)
        << "pixel " << i << ": " << a.r << "," << a.g << "," << a.b << " against " << b.r << ","
        << b.g << "," << b.b;
  }
}

constexpr int kGrey = PNG_COLOR_TYPE_GRAY;
constexpr int kGreyAlpha = PNG_COLOR_TYPE_GRAY_ALPHA;
constexpr int kRgb = PNG_COLOR_TYPE_RGB;
constexpr int kRgba = PNG_COLOR_TYPE_RGB_ALPHA;
constexpr int kPalette = PNG_COLOR_TYPE_PALETTE;

INSTANTIATE_TEST_SUITE_P(
    EveryWay, StoredTest,
    testing::Values(
        // Each filter undone for each width of pixel, one byte to four.
        Stored{"grey8_sub", kGrey, 8, PNG_FILTER_SUB}, Stored{"grey8_up", kGrey, 8, PNG_FILTER_UP},
        Stored{"grey8_average", kGrey, 8, PNG_FILTER_AVG},
        Stored{"grey8_paeth", kGrey, 8, PNG_FILTER_PAETH},
        Stored{"greyalpha8_sub", kGreyAlpha, 8, PNG_FILTER_SUB},
        Stored{"greyalpha8_average", kGreyAlpha, 8, PNG_FILTER_AVG},
        Stored{"greyalpha8_paeth", kGreyAlpha, 8, PNG_FILTER_PAETH},
        Stored{"rgb8_none", kRgb, 8, PNG_FILTER_NONE}, Stored{"rgb8_sub", kRgb, 8, PNG_FILTER_SUB},
        Stored{"rgb8_up", kRgb, 8, PNG_FILTER_UP}, Stored{"rgb8_average", kRgb, 8, PNG_FILTER_AVG},
        Stored{"rgb8_paeth", kRgb, 8, PNG_FILTER_PAETH},
        Stored{"rgba8_sub", kRgba, 8, PNG_FILTER_SUB},
        Stored{"rgba8_average", kRgba, 8, PNG_FILTER_AVG},
        Stored{"rgba8_paeth", kRgba, 8, PNG_FILTER_PAETH},
        Stored{"rgba8_every_filter", kRgba, 8, PNG_ALL_FILTERS},
        // Samples below eight bits, packed; palettes with partial transparency.
        Stored{"grey1_paeth", kGrey, 1, PNG_FILTER_PAETH}, Stored{"grey2", kGrey, 2},
        Stored{"grey4_average", kGrey, 4, PNG_FILTER_AVG}, Stored{"palette1", kPalette, 1},
        Stored{"palette2_sub", kPalette, 2, PNG_FILTER_SUB}, Stored{"palette4", kPalette, 4},
        Stored{"palette8_paeth", kPalette, 8, PNG_FILTER_PAETH},
        // One transparent colour.
        Stored{"grey4_one_colour_clear", kGrey, 4, -1, 0, true},
        Stored{"rgb8_one_colour_clear", kRgb, 8, -1, 0, true},
        // The picture data in many small chunks.
        Stored{"rgb8_in_small_chunks", kRgb, 8, PNG_ALL_FILTERS, 64},
        Stored{"palette2_in_small_chunks", kPalette, 2, -1, 16},
        // Read through libpng's rows: a text chunk after the pixels.
        Stored{"rgb8_text_after", kRgb, 8, PNG_ALL_FILTERS, 0, false, 0, true},
        Stored{"palette4_text_after", kPalette, 4, -1, 0, false, 0, true},
        // sRGB's gamma, and through the simplified reader, gammas that are not sRGB's.
        Stored{"rgb8_srgb_gamma", kRgb, 8, -1, 0, false, 1 / 2.2},
        Stored{"rgb8_linear_gamma", kRgb, 8, -1, 0, false, 1.0},
        Stored{"rgba8_gamma_one_half", kRgba, 8, -1, 0, false, 0.5},
        Stored{"palette8_linear_gamma", kPalette, 8, -1, 0, false, 1.0}),
    [](const testing::TestParamInfo<Stored>& info) { return info.param.name; });

TEST(ReadPng, PartialAlphaBlendsWithWhiteInLinearLight) {
  epdtest::TempDir dir;
  // Black at alpha 50%, red at alpha 0, 16-bit grey+alpha and RGBA alike.
  PngPicture grey{2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {}, {}, {0, 128, 0, 0}};
  PngPicture rgba{2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {}, {}, {0, 0, 0, 32768, 65535, 0, 0, 0}};
  epdtest::write_png(dir / "grey.png", grey);
  epdtest::write_png(dir / "rgba.png", rgba);

  for (const char* name : {"grey.png", "rgba.png"}) {
    const epdimg::LinearImage image = epdimg::read_picture(dir / name);
    ASSERT_EQ(image.pixels.size(), 2u) << name;
    EXPECT_NEAR(image.at(0, 0).g, 0.5, 0.01) << name;
    EXPECT_FLOAT_EQ(image.at(1, 0).r, 1.0f) << name;
    EXPECT_FLOAT_EQ(image.at(1, 0).g, 1.0f) << name;
  }
}

}  // namespace

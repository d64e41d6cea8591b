// Pictures as people have them: JPEGs turned as their EXIF orientation says, binary PNM,
// PNGs of sixteen bits and interlaced ones read to the same light as their plain 8-bit
// selves, and any of them from standard input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "bench/image/jpeg_file.h"
#include "tests/tools/png_files.h"
#include "tests/tools/tool_run.h"
#include "tools/image/image.h"

namespace {

namespace fs = std::filesystem;
using epdimg::Ink;
using epdtest::PngPicture;
using epdtest::Rgb;

// 8-bit RGB pixels, row after row.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  Rgb at(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  void set(int x, int y, Rgb c) {
    std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    p[0] = c.r, p[1] = c.g, p[2] = c.b;
  }
};

Pixels paint(int width, int height, const std::function<Rgb(int x, int y)>& colour) {
  Pixels p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      p.set(x, y, colour(x, y));
    }
  }
  return p;
}

// The two ways of turning a picture that every orientation is made of.
Pixels turned_clockwise(const Pixels& in) {
  return paint(in.height, in.width, [&](int x, int y) { return in.at(y, in.height - 1 - x); });
}
Pixels mirrored(const Pixels& in) {
  return paint(in.width, in.height, [&](int x, int y) { return in.at(in.width - 1 - x, y); });
}
Pixels turned(Pixels in, int quarters) {
  for (int i = 0; i < quarters; ++i) {
    in = turned_clockwise(in);
  }
  return in;
}

// What a camera stores for a picture seen upright, with each EXIF orientation: the tag
// says what to do to the stored pixels to see them ("mirror, then turn 270 degrees
// clockwise" for 5), so the pixels are the upright picture with that undone.
Pixels stored_for(const Pixels& upright, int orientation) {
  switch (orientation) {
    case 2:
      return mirrored(upright);
    case 3:
      return turned(upright, 2);
    case 4:
      return mirrored(turned(upright, 2));
    case 5:
      return mirrored(turned(upright, 1));
    case 6:
      return turned(upright, 3);
    case 7:
      return mirrored(turned(upright, 3));
    case 8:
      return turned(upright, 1);
    default:
      return upright;
  }
}

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{0xC8, 0x10, 0x2E};

// Flat blocks of 16 pixels, which a JPEG keeps exactly enough: a black band along the top,
// red in its left corner, and a black block at the bottom right, so that every turn and
// mirror shows.
Rgb marker(int x, int y, int width, int height) {
  if (y < 16) {
    return x < 16 ? kRed : kBlack;
  }
  return x >= width - 16 && y >= height - 16 ? kBlack : kWhite;
}

PngPicture as_png(const Pixels& p) {
  return epdtest::rgb_png(p.width, p.height, [&](int x, int y) { return p.at(x, y); });
}

void write_jpeg(const fs::path& path, const Pixels& p, int orientation, bool subsampled = false) {
  epdtest::write_bytes(
      path, epdbench::encode_jpeg(p.width, p.height, p.rgb.data(), 100, subsampled, orientation));
}

epdimg::InkImage nearest_inks(const fs::path& path) {
  return epdimg::map_inks(epdimg::read_picture(path), epdimg::Dither::kNone);
}

class Orientations : public testing::TestWithParam<int> {};

TEST_P(Orientations, JpegIsSeenUpright) {
  const Pixels upright = paint(96, 64, [](int x, int y) { return marker(x, y, 96, 64); });
  epdtest::TempDir dir;
  write_jpeg(dir / "photo.jpg", stored_for(upright, GetParam()), GetParam());
  epdtest::write_png(dir / "upright.png", as_png(upright));

  const epdimg::InkImage got = nearest_inks(dir / "photo.jpg");

  const epdimg::InkImage want = nearest_inks(dir / "upright.png");
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  EXPECT_TRUE(got.pixels == want.pixels);
}

INSTANTIATE_TEST_SUITE_P(EveryExifOrientation, Orientations, testing::Range(1, 9));

// A phone's photograph: stored as the sensor sees it, 4:3 across, tagged to be turned a
// quarter clockwise into a portrait. Filled into the panel it stands upright.
TEST(Jpeg, PhotoFromAPhoneFillsThePanelUpright) {
  const Pixels upright = paint(240, 320, [](int x, int y) {
    const int dx = x - 120, dy = y - 200;
    if (y < 80) {
      return kBlack;
    }
    return dx * dx + dy * dy < 50 * 50 ? kRed : kWhite;
  });
  epdtest::TempDir dir;
  write_jpeg(dir / "photo.jpg", stored_for(upright, 6), 6, true);
  epdtest::write_png(dir / "upright.png", as_png(upright));

  const epdtest::ToolRun jpeg = epdtest::run_tool(
      {(dir / "photo.jpg").string(), "--fill", "-o", (dir / "photo.png").string()});
  const epdtest::ToolRun png = epdtest::run_tool(
      {(dir / "upright.png").string(), "--fill", "-o", (dir / "want.png").string()});

  ASSERT_EQ(jpeg.status, 0) << jpeg.err;
  ASSERT_EQ(png.status, 0) << png.err;
  const epdtest::RgbPicture got = epdtest::read_rgb(dir / "photo.png");
  const epdtest::RgbPicture want = epdtest::read_rgb(dir / "want.png");
  ASSERT_EQ(got.pixels.size(), want.pixels.size());
  std::size_t differ = 0;
  for (std::size_t i = 0; i < got.pixels.size(); ++i) {
    differ += got.pixels[i] == want.pixels[i] ? 0 : 1;
  }
  // The JPEG's loss moves a few pixels along the edges; a picture turned wrong, most.
  EXPECT_LT(differ, got.pixels.size() / 100);
}

TEST(Jpeg, GreyAndColourReadAlike) {
  const Pixels grey = paint(64, 48, [](int x, int) {
    const auto v = static_cast<std::uint8_t>(x * 4);
    return Rgb{v, v, v};
  });
  epdtest::TempDir dir;
  write_jpeg(dir / "grey.jpg", grey, 0);
  const epdimg::LinearImage light = epdimg::read_picture(dir / "grey.jpg");
  ASSERT_EQ(light.width, 64);
  for (int x = 0; x < 64; x += 9) {
    EXPECT_NEAR(light.at(x, 10).g, epdimg::srgb_to_linear(static_cast<std::uint8_t>(x * 4)), 0.01);
  }
}

// ---- Damage ---------------------------------------------------------------------------

struct Damaged {
  const char* name;
  const char* file;  // the input's name
  std::vector<std::uint8_t> (*bytes)();
  const char* says;
};

void PrintTo(const Damaged& c, std::ostream* os) {
  *os << c.name;
}

std::vector<std::uint8_t> sound_jpeg() {
  const Pixels p = paint(64, 48, [](int x, int y) { return marker(x, y, 64, 48); });
  return epdbench::encode_jpeg(p.width, p.height, p.rgb.data(), 90);
}

std::vector<std::uint8_t> text(const std::string& s) {
  return {s.begin(), s.end()};
}

const Damaged kDamaged[] = {
    {"jpeg_cut", "photo.jpg",
     [] {
       auto b = sound_jpeg();
       b.resize(b.size() / 2);
       return b;
     },
     "photo.jpg: truncated JPEG file"},
    {"jpeg_scrambled", "photo.jpg",
     [] {
       auto b = sound_jpeg();
       for (std::size_t i = b.size() / 2; i < b.size() / 2 + 40; ++i) {
         b[i] = static_cast<std::uint8_t>(i * 37);
       }
       return b;
     },
     "photo.jpg: corrupt JPEG file ("},
    {"jpeg_marker_only", "photo.jpg",
     [] {
       return std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF};
     },
     "photo.jpg: truncated JPEG file"},
    {"pnm_plain", "photo.ppm", [] { return text("P3\n1 1\n255\n0 0 0\n"); },
     "a PNM file of kind P3 is not read"},
    {"pnm_cut", "photo.ppm", [] { return text("P6\n4 4\n255\nabc"); },
     "photo.ppm: truncated PNM file"},
    {"pnm_no_height", "photo.pgm", [] { return text("P5\n4 x\n255\n"); },
     "corrupt PNM file (no height in the header)"},
    {"pnm_sample_past_maxval", "photo.pgm",
     [] { return text("P5 2 1 100 " + std::string("\x10\x70", 2)); },
     "corrupt PNM file (a sample of 112 above the maxval 100)"},
    {"pnm_claims_too_much", "photo.pbm", [] { return text("P4 30000 30000 "); },
     "picture too large to convert (30000 x 30000)"},
};

class DamagedTest : public testing::TestWithParam<Damaged> {};

TEST_P(DamagedTest, IsRefusedInOneLineWithNothingWritten) {
  const Damaged& c = GetParam();
  epdtest::TempDir dir;
  epdtest::write_bytes(dir / c.file, c.bytes());

  const epdtest::ToolRun r =
      epdtest::run_tool({(dir / c.file).string(), "--fit", "-o", (dir / "out.bin").string()});

  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(fs::exists(dir / "out.bin"));
}

INSTANTIATE_TEST_SUITE_P(EveryDamage, DamagedTest, testing::ValuesIn(kDamaged),
                         [](const testing::TestParamInfo<Damaged>& info) {
                           return info.param.name;
                         });

// ---- The same light from every form -----------------------------------------------------

// A test card: random colours, tones and alpha, in blocks that dithering has work to do on.
PngPicture card(int color_type, int depth, int width = 250, int height = 122) {
  PngPicture p{width, height, color_type, depth, {}, {}, {}};
  std::uint32_t state = 2024;
  const auto next = [&] {
    state = state * 1664525u + 1013904223u;
    return static_cast<std::uint16_t>((state >> 12) % 256);
  };
  const int n = epdtest::channels(color_type);
  for (int i = 0; i < width * height; ++i) {
    for (int k = 0; k < n; ++k) {
      const std::uint16_t v = (i / 7) % 5 == 0 ? 255 : next();
      p.samples.push_back(static_cast<std::uint16_t>(depth == 16 ? v * 257 : v));
    }
  }
  return p;
}

std::vector<std::uint8_t> convert(const fs::path& in, const std::vector<std::string>& options,
                                  const fs::path& out) {
  std::vector<std::string> args = {in.string(), "-o", out.string()};
  args.insert(args.end(), options.begin(), options.end());
  const epdtest::ToolRun r = epdtest::run_tool(args);
  EXPECT_EQ(r.status, 0) << r.err;
  return epdtest::read_bytes(out);
}

struct Twins {
  const char* name;
  PngPicture eight;  // an 8-bit picture
  PngPicture other;  // the same picture stored otherwise
  std::vector<std::string> options;
};

void PrintTo(const Twins& c, std::ostream* os) {
  *os << c.name;
}

PngPicture interlaced(PngPicture p) {
  p.interlaced = true;
  return p;
}

const std::vector<std::string> kDithers[] = {{"--dither", "none"},
                                             {"--dither", "floyd"},
                                             {"--dither", "atkinson"},
                                             {"--dither", "floyd-lab"}};

const Twins kTwins[] = {
    {"rgb16", card(PNG_COLOR_TYPE_RGB, 8), card(PNG_COLOR_TYPE_RGB, 16), {}},
    {"rgba16", card(PNG_COLOR_TYPE_RGB_ALPHA, 8), card(PNG_COLOR_TYPE_RGB_ALPHA, 16), {}},
    {"grey16", card(PNG_COLOR_TYPE_GRAY, 8), card(PNG_COLOR_TYPE_GRAY, 16), {}},
    {"greyalpha16", card(PNG_COLOR_TYPE_GRAY_ALPHA, 8), card(PNG_COLOR_TYPE_GRAY_ALPHA, 16), {}},
    {"interlaced", card(PNG_COLOR_TYPE_RGB, 8), interlaced(card(PNG_COLOR_TYPE_RGB, 8)), {}},
    {"interlaced_rgba16_fitted",
     card(PNG_COLOR_TYPE_RGB_ALPHA, 8, 613, 401),
     interlaced(card(PNG_COLOR_TYPE_RGB_ALPHA, 16, 613, 401)),
     {"--fit"}},
    {"interlaced_narrow",
     card(PNG_COLOR_TYPE_RGB, 8, 3, 700),
     interlaced(card(PNG_COLOR_TYPE_RGB, 8, 3, 700)),
     {"--fill"}},
};

class TwinsTest : public testing::TestWithParam<Twins> {};

// The same colours stored in 16 bits or interlaced make the 8-bit picture's bytes, with
// every dither.
TEST_P(TwinsTest, GiveTheBytesOfThePlainEightBitPicture) {
  const Twins& c = GetParam();
  epdtest::TempDir dir;
  epdtest::write_png(dir / "eight.png", c.eight);
  epdtest::write_png(dir / "other.png", c.other);
  for (const std::vector<std::string>& dither : kDithers) {
    SCOPED_TRACE(dither[1]);
    std::vector<std::string> options = c.options;
    options.insert(options.end(), dither.begin(), dither.end());
    EXPECT_EQ(convert(dir / "other.png", options, dir / "b.bin"),
              convert(dir / "eight.png", options, dir / "a.bin"));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryForm, TwinsTest, testing::ValuesIn(kTwins),
                         [](const testing::TestParamInfo<Twins>& info) { return info.param.name; });

TEST(SixteenBits, GreyWithoutAColourChunkIsSrgb) {
  epdtest::TempDir dir;
  PngPicture grey{250, 122, PNG_COLOR_TYPE_GRAY, 16, {}, {}, {}};
  grey.samples.assign(250 * 122, 100 * 257);
  epdtest::write_png(dir / "grey.png", grey);
  const epdimg::InkImage inks = nearest_inks(dir / "grey.png");
  EXPECT_EQ(std::count(inks.pixels.begin(), inks.pixels.end(), Ink::kBlack), 250 * 122);
}

// ---- PNM --------------------------------------------------------------------------------

std::string pnm_header(const char* kind, int width, int height, int max_value) {
  std::string h = std::string(kind) + "\n# made by a test\n" + std::to_string(width) + " " +
                  std::to_string(height) + "\n";
  return max_value > 0 ? h + std::to_string(max_value) + "\n" : h;
}

TEST(Pnm, EveryKindReadsAsThePngOfItsPixels) {
  const Pixels p = paint(37, 23, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 11),
               static_cast<std::uint8_t>((x + y) * 3)};
  });
  epdtest::TempDir dir;
  epdtest::write_png(dir / "rgb.png", as_png(p));
  epdtest::write_png(dir / "grey.png", epdtest::rgb_png(p.width, p.height, [&](int x, int y) {
                       return Rgb{p.at(x, y).r, p.at(x, y).r, p.at(x, y).r};
                     }));
  std::string p6 = pnm_header("P6", p.width, p.height, 255);
  std::string p6_wide = pnm_header("P6", p.width, p.height, 65535);
  std::string p5 = pnm_header("P5", p.width, p.height, 255);
  for (std::size_t i = 0; i < p.rgb.size(); ++i) {
    p6 += static_cast<char>(p.rgb[i]);
    p6_wide += static_cast<char>(p.rgb[i]);
    p6_wide += static_cast<char>(p.rgb[i]);  // v * 257: both bytes v
    if (i % 3 == 0) {
      p5 += static_cast<char>(p.rgb[i]);
    }
  }
  epdtest::write_bytes(dir / "rgb.ppm", text(p6));
  epdtest::write_bytes(dir / "wide.ppm", text(p6_wide));
  epdtest::write_bytes(dir / "grey.pgm", text(p5));
  const auto light = [&](const char* name) { return epdimg::read_picture(dir / name).pixels; };
  const auto same = [](const std::vector<epdimg::Linear>& a, const std::vector<epdimg::Linear>& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& u, const auto& v) {
             return u.r == v.r && u.g == v.g && u.b == v.b;
           });
  };
  EXPECT_TRUE(same(light("rgb.ppm"), light("rgb.png")));
  EXPECT_TRUE(same(light("wide.ppm"), light("rgb.png")));
  EXPECT_TRUE(same(light("grey.pgm"), light("grey.png")));
}

TEST(Pnm, BitsAreBlackWhereSet) {
  epdtest::TempDir dir;
  // 10 x 2: the first row's first pixel black, the second row's last.
  epdtest::write_bytes(dir / "bits.pbm", text("P4 10 2\n" + std::string("\x80\x00\x00\x40", 4)));
  const epdimg::LinearImage light = epdimg::read_picture(dir / "bits.pbm");
  ASSERT_EQ(light.pixels.size(), 20u);
  EXPECT_EQ(light.at(0, 0).g, 0.0f);
  EXPECT_EQ(light.at(1, 0).g, 1.0f);
  EXPECT_EQ(light.at(9, 1).g, 0.0f);
  EXPECT_EQ(light.at(8, 1).g, 1.0f);
}

// ---- Standard input -----------------------------------------------------------------------

// epd-image run by the shell with `-` as its input: `how` feeds it the file.
int run_from_shell(const std::string& how, const fs::path& file, const fs::path& out) {
  const std::string command =
      how == "pipe"
          ? "cat '" + file.string() + "' | '" EPD_IMAGE_TOOL "' - --fit -o '" + out.string() + "'"
          : "'" EPD_IMAGE_TOOL "' - --fit -o '" + out.string() + "' < '" + file.string() + "'";
  return std::system(command.c_str());
}

TEST(StandardInput, EveryFormatReadsAsFromItsFile) {
  epdtest::TempDir dir;
  const Pixels p = paint(300, 200, [](int x, int y) { return marker(x, y, 300, 200); });
  epdtest::write_png(dir / "plain.png", as_png(p));
  epdtest::write_png(dir / "interlaced.png", interlaced(as_png(p)));
  write_jpeg(dir / "photo.jpg", p, 1);
  for (const char* name : {"plain.png", "interlaced.png", "photo.jpg"}) {
    const std::vector<std::uint8_t> want = convert(dir / name, {"--fit"}, dir / "want.bin");
    for (const char* how : {"pipe", "redirect"}) {
      SCOPED_TRACE(std::string(name) + " by " + how);
      ASSERT_EQ(run_from_shell(how, dir / name, dir / "got.bin"), 0);
      EXPECT_EQ(epdtest::read_bytes(dir / "got.bin"), want);
    }
  }
}

}  // namespace

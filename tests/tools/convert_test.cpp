// Full pictures: where pixels land in the planes, which ink they take, and the outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>

#include "tests/tools/png_files.h"
#include "tests/tools/tool_run.h"
#include "tools/image/image.h"

namespace {

using epdimg::Ink;
using epdtest::Rgb;
using epdtest::run_tool;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{0xC8, 0x10, 0x2E};

class ConvertTest : public testing::Test {
 protected:
  // Converts `picture` to raw planes with the extra arguments; both planes, 8000 bytes.
  std::vector<std::uint8_t> raw_planes(const epdtest::PngPicture& picture,
                                       std::vector<std::string> extra = {}) {
    epdtest::write_png(dir_ / "in.png", picture);
    std::vector<std::string> args = {(dir_ / "in.png").string(), "--format", "raw", "-o",
                                     (dir_ / "out.bin").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    const epdtest::ToolRun result = run_tool(args);
    EXPECT_EQ(result.status, 0) << result.err;
    return epdtest::read_bytes(dir_ / "out.bin");
  }

  epdimg::InkImage inks(const epdtest::PngPicture& picture, epdimg::Dither dither) {
    epdtest::write_png(dir_ / "inks.png", picture);
    return epdimg::map_inks(epdimg::read_png(dir_ / "inks.png"), dither);
  }

  epdtest::TempDir dir_;
};

// ---- Orientation ---------------------------------------------------------------------------

struct Placement {
  const char* name;
  int width, height;  // of the PNG
  int x, y;           // the marked pixel
  std::size_t byte;   // where it lands in the plane
  std::uint8_t mask;
};

// Test names carry the case; the value itself need not be printed.
void PrintTo(const Placement& c, std::ostream* os) {
  *os << c.name;
}

class OrientationTest : public ConvertTest, public testing::WithParamInterface<Placement> {};

TEST_P(OrientationTest, MarkedPixelLandsOnOneBit) {
  const Placement p = GetParam();
  for (const Rgb ink : {kBlack, kRed}) {
    const auto planes = raw_planes(epdtest::marked_png(p.width, p.height, kWhite, p.x, p.y, ink));
    ASSERT_EQ(planes.size(), 8000u);
    const std::size_t marked = (ink == kBlack ? 0 : 4000) + p.byte;
    for (std::size_t i = 0; i < planes.size(); ++i) {
      const std::uint8_t padding = i % 16 == 15 ? 0x3F : 0x00;
      const std::uint8_t want = i == marked ? static_cast<std::uint8_t>(0xFF & ~p.mask) : 0xFF;
      ASSERT_EQ(planes[i] | padding, want | padding) << "byte " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothViews, OrientationTest,
    testing::Values(
        // Landscape (x, y) is picture row x, column y.
        Placement{"landscape_origin", 250, 122, 0, 0, 0, 0x80},
        Placement{"landscape_inside", 250, 122, 5, 9, 5 * 16 + 1, 0x40},
        Placement{"landscape_far_corner", 250, 122, 249, 121, 249 * 16 + 15, 0x40},
        // Portrait (px, py) is picture row py, column 121 - px.
        Placement{"portrait_origin", 122, 250, 0, 0, 15, 0x40},
        Placement{"portrait_inside", 122, 250, 3, 7, 7 * 16 + 14, 0x02},
        Placement{"portrait_far_corner", 122, 250, 121, 249, 249 * 16, 0x80}),
    [](const testing::TestParamInfo<Placement>& info) { return info.param.name; });

TEST_F(ConvertTest, PaddingBitsAreSetEvenWhenEveryPixelIsInked) {
  for (const Rgb ink : {kBlack, kRed}) {
    const auto planes = raw_planes(epdtest::rgb_png(250, 122, [&](int, int) { return ink; }));
    for (std::size_t row = 0; row < 500; ++row) {
      ASSERT_EQ(planes[row * 16 + 15] & 0x3F, 0x3F) << "row " << row;
    }
  }
}

// ---- Colour --------------------------------------------------------------------------------

struct Swatch {
  Rgb colour;
  Ink ink;
};

TEST_F(ConvertTest, NearestInkIsChosenPerceptually) {
  const std::vector<Swatch> swatches = {
      {kWhite, Ink::kWhite},
      {kBlack, Ink::kBlack},
      {kRed, Ink::kRed},
      {{255, 0, 0}, Ink::kRed},
      {{128, 0, 0}, Ink::kRed},
      {{255, 128, 0}, Ink::kRed},
      {{255, 192, 203}, Ink::kWhite},
      {{192, 192, 192}, Ink::kWhite},
      {{64, 64, 64}, Ink::kBlack},
      {{0, 0, 128}, Ink::kBlack},
      {{255, 255, 0}, Ink::kWhite},
      {{140, 140, 140}, Ink::kWhite},
      {{100, 100, 100}, Ink::kBlack},
  };
  const auto picture = epdtest::rgb_png(static_cast<int>(swatches.size()), 1,
                                        [&](int x, int) { return swatches[x].colour; });
  const epdimg::InkImage got = inks(picture, epdimg::Dither::kNone);
  for (std::size_t i = 0; i < swatches.size(); ++i) {
    const Rgb c = swatches[i].colour;
    EXPECT_EQ(got.pixels[i], swatches[i].ink)
        << "colour " << int{c.r} << "," << int{c.g} << "," << int{c.b};
  }
}

TEST_F(ConvertTest, NoGreyIsEverRed) {
  const auto ramp = epdtest::rgb_png(256, 1, [](int x, int) {
    const auto v = static_cast<std::uint8_t>(x);
    return Rgb{v, v, v};
  });
  for (const Ink ink : inks(ramp, epdimg::Dither::kNone).pixels) {
    ASSERT_NE(ink, Ink::kRed);
  }
}

double share(const epdimg::InkImage& image, Ink ink, int x_begin, int x_end) {
  int count = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = x_begin; x < x_end; ++x) {
      count += image.at(x, y) == ink;
    }
  }
  return static_cast<double>(count) / ((x_end - x_begin) * image.height);
}

class DitherTest : public ConvertTest, public testing::WithParamInterface<epdimg::Dither> {};

TEST_P(DitherTest, HalfGreyComesOutAboutHalfBlackWithNoRed) {
  const auto grey = epdtest::rgb_png(250, 122, [](int, int) { return Rgb{128, 128, 128}; });
  const epdimg::InkImage got = inks(grey, GetParam());
  EXPECT_NEAR(share(got, Ink::kBlack, 0, 250), 0.5, 0.08);
  EXPECT_EQ(share(got, Ink::kRed, 0, 250), 0.0);
}

TEST_P(DitherTest, GreyRampDarkensSmoothlyWithNoRed) {
  const auto ramp = epdtest::rgb_png(250, 122, [](int x, int) {
    const auto v = static_cast<std::uint8_t>(x * 255 / 249);
    return Rgb{v, v, v};
  });
  const epdimg::InkImage got = inks(ramp, GetParam());
  EXPECT_EQ(share(got, Ink::kRed, 0, 250), 0.0);
  // Darker on the left, lighter on the right, step by step.
  double previous = 1.0;
  for (int band = 0; band < 5; ++band) {
    const double black = share(got, Ink::kBlack, band * 50, band * 50 + 50);
    EXPECT_LT(black, previous) << "band " << band;
    previous = black;
  }
}

TEST_P(DitherTest, PanelColoursStayExactlyAsDrawn) {
  const auto stripes = epdtest::rgb_png(250, 122, [](int x, int y) {
    const int k = (x / 7 + y / 5) % 3;
    return k == 0 ? kWhite : k == 1 ? kBlack : kRed;
  });
  epdimg::InkImage got = inks(stripes, GetParam());
  for (int y = 0; y < 122; ++y) {
    for (int x = 0; x < 250; ++x) {
      const int k = (x / 7 + y / 5) % 3;
      ASSERT_EQ(static_cast<int>(got.at(x, y)), k) << "at (" << x << ", " << y << ")";
    }
  }
}

TEST_P(DitherTest, PinkDithersToRedAndWhiteNeverBlackAndRedAtOnce) {
  const auto hues = epdtest::rgb_png(250, 122, [](int x, int y) {
    return Rgb{static_cast<std::uint8_t>(255 - y), static_cast<std::uint8_t>(x),
               static_cast<std::uint8_t>(x / 2 + y)};
  });
  epdtest::write_png(dir_ / "hues.png", hues);
  const epdimg::Planes planes =
      epdimg::to_planes(epdimg::map_inks(epdimg::read_png(dir_ / "hues.png"), GetParam()));
  for (std::size_t i = 0; i < planes.black.size(); ++i) {
    ASSERT_EQ(~planes.black[i] & ~planes.red[i] & 0xFF, 0) << "byte " << i;
  }

  const auto pink = epdtest::rgb_png(250, 122, [](int, int) { return Rgb{240, 140, 150}; });
  const epdimg::InkImage got = inks(pink, GetParam());
  EXPECT_GT(share(got, Ink::kRed, 0, 250), 0.2);
  EXPECT_GT(share(got, Ink::kWhite, 0, 250), 0.2);
  EXPECT_LT(share(got, Ink::kBlack, 0, 250), 0.1);
}

}  // namespace

namespace epdimg {
void PrintTo(Dither d, std::ostream* os) {
  *os << static_cast<int>(d);
}
}  // namespace epdimg

namespace {
INSTANTIATE_TEST_SUITE_P(BothKernels, DitherTest,
                         testing::Values(epdimg::Dither::kFloydSteinberg,
                                         epdimg::Dither::kAtkinson),
                         [](const testing::TestParamInfo<epdimg::Dither>& info) {
                           return info.param == epdimg::Dither::kAtkinson ? "atkinson" : "floyd";
                         });

// ---- Scaling -------------------------------------------------------------------------------

TEST_F(ConvertTest, FitScalesAndLetterboxesOnWhite) {
  struct Case {
    int width, height;
    int left, right;  // landscape columns that the picture covers after --fit
  };
  // A black square 100 x 100 becomes 122 x 122 in the middle; a 500 x 244 picture fills all.
  for (const Case c : {Case{100, 100, 64, 186}, Case{500, 244, 0, 250}, Case{61, 125, 0, 250}}) {
    const auto black = epdtest::rgb_png(c.width, c.height, [](int, int) { return kBlack; });
    const auto planes = raw_planes(black, {"--fit"});
    ASSERT_EQ(planes.size(), 8000u);
    const epdimg::Planes split = [&] {
      epdimg::Planes p;
      std::copy(planes.begin(), planes.begin() + 4000, p.black.begin());
      std::copy(planes.begin() + 4000, planes.end(), p.red.begin());
      return p;
    }();
    const epdimg::InkImage shown = epdimg::from_planes(split);
    for (int x = 0; x < 250; ++x) {
      const bool inside = x >= c.left && x < c.right;
      EXPECT_EQ(shown.at(x, 61), inside ? Ink::kBlack : Ink::kWhite)
          << c.width << "x" << c.height << " at x " << x;
    }
  }
}

TEST_F(ConvertTest, FitKeepsDetailLeftToRight) {
  // Twice the landscape size: left half black, right half red.
  const auto halves =
      epdtest::rgb_png(500, 244, [](int x, int) { return x < 250 ? kBlack : kRed; });
  const auto planes = raw_planes(halves, {"--fit"});
  epdimg::Planes split;
  std::copy(planes.begin(), planes.begin() + 4000, split.black.begin());
  std::copy(planes.begin() + 4000, planes.end(), split.red.begin());
  const epdimg::InkImage shown = epdimg::from_planes(split);
  EXPECT_EQ(share(shown, Ink::kBlack, 0, 125), 1.0);
  EXPECT_EQ(share(shown, Ink::kRed, 125, 250), 1.0);
}

// ---- Outputs -------------------------------------------------------------------------------

epdtest::PngPicture pattern(int width, int height) {
  return epdtest::rgb_png(width, height, [](int x, int y) {
    const int k = (x * 7 + y * 13 + x * y) % 5;
    return k < 2 ? kWhite : k < 4 ? kBlack : kRed;
  });
}

TEST_F(ConvertTest, PreviewShowsThePictureInPanelColours) {
  epdtest::write_png(dir_ / "land.png", pattern(250, 122));
  // The same picture as a portrait: landscape (x, y) is portrait (121 - y, x).
  const epdtest::RgbPicture land = epdtest::read_rgb(dir_ / "land.png");
  epdtest::write_png(dir_ / "port.png", epdtest::rgb_png(122, 250, [&](int px, int py) {
                       return land.at(py, 121 - px);
                     }));

  for (const char* name : {"land.png", "port.png"}) {
    const auto out = dir_ / "preview.png";
    const epdtest::ToolRun r = run_tool({(dir_ / name).string(), "--format", "png", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const epdtest::RgbPicture preview = epdtest::read_rgb(out);
    ASSERT_EQ(preview.width, 250) << name;
    ASSERT_EQ(preview.height, 122) << name;
    EXPECT_TRUE(preview.pixels == land.pixels) << name;
  }
}

// The hex bytes of each table in C++ source, in order.
std::vector<std::vector<std::uint8_t>> tables_in(const std::string& source) {
  std::vector<std::vector<std::uint8_t>> tables;
  const std::regex byte(R"(0x([0-9A-F]{2}))");
  std::istringstream lines(source);
  for (std::string line; std::getline(lines, line);) {
    if (line.find("= {") != std::string::npos) {
      tables.emplace_back();
    }
    for (std::sregex_iterator it(line.begin(), line.end(), byte), end; it != end; ++it) {
      tables.back().push_back(static_cast<std::uint8_t>(std::stoi((*it)[1], nullptr, 16)));
    }
  }
  return tables;
}

std::string text_of(const std::filesystem::path& path) {
  const auto bytes = epdtest::read_bytes(path);
  return {bytes.begin(), bytes.end()};
}

TEST_F(ConvertTest, SourceHoldsTheRawBytesUnderTheChosenNames) {
  epdtest::write_png(dir_ / "in.png", pattern(250, 122));
  const auto raw = raw_planes(pattern(250, 122));
  const epdtest::ToolRun r =
      run_tool({(dir_ / "in.png").string(), "-o", (dir_ / "pic.cpp").string(), "--name-black",
                "gImage_0", "--name-red=gImage_1", "--include", "demo/pictures/pictures.h"});
  ASSERT_EQ(r.status, 0) << r.err;

  const std::string source = text_of(dir_ / "pic.cpp");
  EXPECT_NE(source.find("#include \"demo/pictures/pictures.h\""), std::string::npos);
  EXPECT_NE(source.find("const unsigned char gImage_0[4000] = {"), std::string::npos);
  EXPECT_NE(source.find("const unsigned char gImage_1[4000] = {"), std::string::npos);
  const auto tables = tables_in(source);
  ASSERT_EQ(tables.size(), 2u);
  EXPECT_TRUE(std::equal(raw.begin(), raw.begin() + 4000, tables[0].begin(), tables[0].end()));
  EXPECT_TRUE(std::equal(raw.begin() + 4000, raw.end(), tables[1].begin(), tables[1].end()));
}

TEST_F(ConvertTest, SourceIsLeftAloneByClangFormat) {
  const std::string clang_format = EPD_CLANG_FORMAT;
  if (clang_format.empty() || clang_format.ends_with("NOTFOUND")) {
    GTEST_SKIP() << "clang-format is not installed";
  }
  epdtest::write_png(dir_ / "in.png", pattern(250, 122));
  ASSERT_EQ(run_tool({(dir_ / "in.png").string(), "-o", (dir_ / "pic.cpp").string()}).status, 0);
  std::filesystem::copy_file(std::filesystem::path(EPD_SOURCE_DIR) / ".clang-format",
                             dir_ / ".clang-format");
  const std::string command = clang_format + " --dry-run --Werror " + (dir_ / "pic.cpp").string() +
                              " 2>" + (dir_ / "complaints.txt").string();
  EXPECT_EQ(std::system(command.c_str()), 0) << text_of(dir_ / "complaints.txt");
}

}  // namespace

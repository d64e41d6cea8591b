// Full pictures: where pixels land in the planes, which ink they take, and the outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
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
    return epdimg::map_inks(epdimg::read_picture(dir_ / "inks.png"), dither);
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

// A kernel, and the exact inks it gives the patch of GreyPatchTakesItsExactInkPattern.
struct Kernel {
  const char* name;
  epdimg::Dither dither;
  const char* patch;   // a line per row, each after a line end
  double black_slack;  // how far a flat grey's share of black may stray (Atkinson loses light)
};

void PrintTo(const Kernel& k, std::ostream* os) {
  *os << k.name;
}

class DitherTest : public ConvertTest, public testing::WithParamInterface<Kernel> {
 protected:
  epdimg::Dither kernel() const { return GetParam().dither; }
};

// The grey that reflects half the light (sRGB 188), which dithers to half black, and the
// sRGB middle grey 128, which reflects a fifth of it.
constexpr Rgb kHalfLight{188, 188, 188};
constexpr Rgb kMiddleGrey{128, 128, 128};

// A patch of the middle grey on a white page, and the view around it that the patterns
// show: 16 x 9 pixels from two columns left of and one row above the patch, one row a line,
// '#' black, '.' white, 'r' red. Unlike the half-light grey, which comes out a checkerboard
// whatever the weights, this grey's pattern changes with any wrong weight or missing tap.
constexpr int kPatchLeft = 100, kPatchTop = 50, kPatchWidth = 12, kPatchHeight = 6;
constexpr int kViewLeft = kPatchLeft - 2, kViewTop = kPatchTop - 1;
constexpr int kViewWidth = kPatchWidth + 4, kViewHeight = kPatchHeight + 3;

// The patch's view as text, and how many pixels outside the view are not white. White
// spreads no error, so the patch's error is all that moves, and only right of and below
// the pixels it leaves.
struct PatchView {
  std::string view;
  int elsewhere = 0;
};

PatchView patch_view(const epdimg::InkImage& got) {
  PatchView out;
  for (int y = 0; y < got.height; ++y) {
    std::string row;
    for (int x = 0; x < got.width; ++x) {
      const Ink ink = got.at(x, y);
      const bool inside = x >= kViewLeft && x < kViewLeft + kViewWidth && y >= kViewTop &&
                          y < kViewTop + kViewHeight;
      if (inside) {
        row += ink == Ink::kBlack ? '#' : ink == Ink::kRed ? 'r' : '.';
      } else {
        out.elsewhere += ink != Ink::kWhite;
      }
    }
    if (!row.empty()) {
      out.view += "\n" + row;
    }
  }
  out.view += "\n";
  return out;
}

epdtest::PngPicture grey_patch_page() {
  return epdtest::rgb_png(250, 122, [](int x, int y) {
    const bool grey = x >= kPatchLeft && x < kPatchLeft + kPatchWidth && y >= kPatchTop &&
                      y < kPatchTop + kPatchHeight;
    return grey ? kMiddleGrey : kWhite;
  });
}

TEST_P(DitherTest, GreyPatchTakesItsExactInkPattern) {
  const PatchView got = patch_view(inks(grey_patch_page(), kernel()));
  EXPECT_EQ(got.view, GetParam().patch);
  EXPECT_EQ(got.elsewhere, 0) << "pixels outside the view that are not white";
}

// floyd-lab spreads the error in CIELAB as Floyd-Steinberg did before it spread light: the
// same patch comes out as it always has, about half black.
TEST_F(ConvertTest, FloydLabKeepsTheEarlierPattern) {
  constexpr const char* kEarlierPatch = R"(
................
...#.#.#.#.#.#..
..#.#.#.#.#.#...
...#.#..#..#.#..
..#.#.#.#.#.#...
...#..#.#.#..#..
...#.#.#.#.#.#..
................
................
)";
  const PatchView got = patch_view(inks(grey_patch_page(), epdimg::Dither::kFloydSteinbergLab));
  EXPECT_EQ(got.view, kEarlierPatch);
  EXPECT_EQ(got.elsewhere, 0) << "pixels outside the view that are not white";
}

// The inks mix as light does: half the light is half black, and the middle grey of sRGB,
// which reflects about a fifth of the light, is about four fifths black.
TEST_P(DitherTest, GreysComeOutAsBlackAsTheLightTheyLackWithNoRed) {
  struct Case {
    Rgb grey;
    double black;
  };
  for (const Case c : {Case{kHalfLight, 0.5}, Case{kMiddleGrey, 0.78}}) {
    SCOPED_TRACE(int{c.grey.r});
    const auto grey = epdtest::rgb_png(250, 122, [&](int, int) { return c.grey; });
    const epdimg::InkImage got = inks(grey, kernel());
    EXPECT_NEAR(share(got, Ink::kBlack, 0, 250), c.black, GetParam().black_slack);
    EXPECT_EQ(share(got, Ink::kRed, 0, 250), 0.0);
  }
}

// The first column takes its share of the error like every other: a flat grey shows no
// stripe at the left edge (a white column beside a black one).
TEST_P(DitherTest, LeftEdgeIsAsGreyAsTheRest) {
  const auto grey = epdtest::rgb_png(250, 122, [](int, int) { return kHalfLight; });
  const epdimg::InkImage got = inks(grey, kernel());
  for (int x : {0, 1, 2}) {
    EXPECT_NEAR(share(got, Ink::kBlack, x, x + 1), 0.5, 0.2) << "column " << x;
  }
}

TEST_P(DitherTest, GreyRampDarkensSmoothlyWithNoRed) {
  const auto ramp = epdtest::rgb_png(250, 122, [](int x, int) {
    const auto v = static_cast<std::uint8_t>(x * 255 / 249);
    return Rgb{v, v, v};
  });
  const epdimg::InkImage got = inks(ramp, kernel());
  EXPECT_EQ(share(got, Ink::kRed, 0, 250), 0.0);
  // Darker on the left, lighter on the right, step by step. Atkinson's lost quarter of the
  // error leaves the darkest greys solid black: a band may stay as black as the one before
  // only when both are solid.
  double previous = 1.0;
  for (int band = 0; band < 5; ++band) {
    const double black = share(got, Ink::kBlack, band * 50, band * 50 + 50);
    EXPECT_TRUE(black < previous || (black == 1.0 && previous == 1.0))
        << "band " << band << ": " << black << " black after " << previous;
    previous = black;
  }
  EXPECT_LT(share(got, Ink::kBlack, 200, 250), 0.25);
}

// No colour without a red hue takes red ink: not the blues, whose CIELAB a* leans to red,
// and not beside red, whose error spreads into its neighbours.
TEST_P(DitherTest, ColoursWithoutARedHueNeverTakeRed) {
  const Rgb colours[] = {
      {0, 0, 255}, {38, 84, 160}, {46, 112, 214},  {120, 40, 200},
      {0, 160, 0}, {255, 255, 0}, {128, 128, 128}, {200, 200, 190},
  };
  constexpr int kStripe = 25;
  // Red down the left and across the middle; the colours in stripes everywhere else.
  const auto is_red = [](int x, int y) { return x < 50 || (y >= 55 && y < 65); };
  const auto page = epdtest::rgb_png(
      250, 122, [&](int x, int y) { return is_red(x, y) ? kRed : colours[(x - 50) / kStripe]; });
  const epdimg::InkImage got = inks(page, kernel());
  int red = 0;
  for (int y = 0; y < 122; ++y) {
    for (int x = 0; x < 250; ++x) {
      red += !is_red(x, y) && got.at(x, y) == Ink::kRed;
    }
  }
  EXPECT_EQ(red, 0) << "red pixels outside the red";
}

TEST_P(DitherTest, PanelColoursStayExactlyAsDrawn) {
  const auto stripes = epdtest::rgb_png(250, 122, [](int x, int y) {
    const int k = (x / 7 + y / 5) % 3;
    return k == 0 ? kWhite : k == 1 ? kBlack : kRed;
  });
  epdimg::InkImage got = inks(stripes, kernel());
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
      epdimg::to_planes(epdimg::map_inks(epdimg::read_picture(dir_ / "hues.png"), kernel()));
  for (std::size_t i = 0; i < planes.black.size(); ++i) {
    ASSERT_EQ(~planes.black[i] & ~planes.red[i] & 0xFF, 0) << "byte " << i;
  }

  const auto pink = epdtest::rgb_png(250, 122, [](int, int) { return Rgb{245, 160, 170}; });
  const epdimg::InkImage got = inks(pink, kernel());
  EXPECT_GT(share(got, Ink::kRed, 0, 250), 0.2);
  EXPECT_GT(share(got, Ink::kWhite, 0, 250), 0.2);
  EXPECT_LT(share(got, Ink::kBlack, 0, 250), 0.1);
}

// What each kernel makes of the patch: 12 x 6 pixels of the middle grey from column 2 of
// row 1, about four fifths black. Its first row is solid: the error carried along it stays
// below half of white's light.
constexpr const char* kFloydPatch = R"(
................
..############..
..#.#.#.#.#.##..
..###########...
..#.##.##.##.#..
..############..
..#.#.#.#.#.##..
................
................
)";
constexpr const char* kAtkinsonPatch = R"(
................
..############..
..############..
..###.##.##.##..
..############..
..##.##.##.###..
..##########.#..
................
................
)";

INSTANTIATE_TEST_SUITE_P(
    BothKernels, DitherTest,
    testing::Values(Kernel{"floyd", epdimg::Dither::kFloydSteinberg, kFloydPatch, 0.03},
                    Kernel{"atkinson", epdimg::Dither::kAtkinson, kAtkinsonPatch, 0.08}),
    [](const testing::TestParamInfo<Kernel>& info) { return info.param.name; });

// ---- Scaling -------------------------------------------------------------------------------

// An L of black down the left and red along the top on white, so that a turn or a mirror
// of the picture shows: black where x < left, red where y < top, white elsewhere.
Rgb ell(int x, int y, int left, int top) {
  return x < left ? kBlack : y < top ? kRed : kWhite;
}
Ink ell_ink(int x, int y, int left, int top) {
  return x < left ? Ink::kBlack : y < top ? Ink::kRed : Ink::kWhite;
}

TEST_F(ConvertTest, FitScalesIntoTheRightViewAndLetterboxesOnWhite) {
  struct Case {
    const char* name;
    int width, height;
    std::function<Rgb(int x, int y)> colour;
    std::function<Ink(int x, int y)> shown;  // what each landscape pixel shows after --fit
  };
  const Case cases[] = {
      // A square is scaled into the landscape view: 100 x 100 becomes 122 x 122 in the middle.
      {"black square", 100, 100, [](int, int) { return kBlack; },
       [](int x, int) { return x >= 64 && x < 186 ? Ink::kBlack : Ink::kWhite; }},
      {"black wide picture", 500, 244, [](int, int) { return kBlack; },
       [](int, int) { return Ink::kBlack; }},
      {"black tall picture", 61, 125, [](int, int) { return kBlack; },
       [](int, int) { return Ink::kBlack; }},
      // Twice the landscape size, left half black and right half red: halved, detail kept.
      {"wide picture in halves", 500, 244, [](int x, int) { return x < 250 ? kBlack : kRed; },
       [](int x, int) { return x < 125 ? Ink::kBlack : Ink::kRed; }},
      // A square takes the landscape view as it is, not the portrait view turned.
      {"square with an L", 122, 122, [](int x, int y) { return ell(x, y, 40, 30); },
       [](int x, int y) { return x >= 64 && x < 186 ? ell_ink(x - 64, y, 40, 30) : Ink::kWhite; }},
      // Wide: halved into the landscape view.
      {"wide picture with an L", 500, 244, [](int x, int y) { return ell(x, y, 100, 60); },
       [](int x, int y) { return ell_ink(2 * x, 2 * y, 100, 60); }},
      // Tall: doubled into the portrait view, which is turned: landscape (x, y) is portrait
      // (121 - y, x), here the picture's pixel ((121 - y) / 2, x / 2).
      {"tall picture with an L", 61, 125, [](int x, int y) { return ell(x, y, 20, 30); },
       [](int x, int y) { return ell_ink((121 - y) / 2, x / 2, 20, 30); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto planes = raw_planes(epdtest::rgb_png(c.width, c.height, c.colour), {"--fit"});
    ASSERT_EQ(planes.size(), 8000u);
    epdimg::Planes split;
    std::copy(planes.begin(), planes.begin() + 4000, split.black.begin());
    std::copy(planes.begin() + 4000, planes.end(), split.red.begin());
    const epdimg::InkImage shown = epdimg::from_planes(split);
    int wrong = 0;
    for (int y = 0; y < 122; ++y) {
      for (int x = 0; x < 250; ++x) {
        if (shown.at(x, y) != c.shown(x, y) && wrong++ < 5) {
          ADD_FAILURE() << "at (" << x << ", " << y << ") ink " << static_cast<int>(shown.at(x, y))
                        << ", expected " << static_cast<int>(c.shown(x, y));
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "pixels that differ";
  }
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

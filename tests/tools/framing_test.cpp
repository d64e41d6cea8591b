// Framing: a picture turned, fitted on margins of a colour, or filled with the part its
// gravity says kept.
#include <gtest/gtest.h>

#include "tests/tools/png_files.h"
#include "tools/image/image.h"

namespace {

using epdimg::Gravity;
using epdimg::Ink;
using epdimg::Scaling;
using epdtest::Rgb;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{0xC8, 0x10, 0x2E};

// The landscape inks of a picture framed so, without dithering.
epdimg::InkImage framed(const epdtest::PngPicture& picture, const epdimg::Framing& framing) {
  epdtest::TempDir dir;
  epdtest::write_png(dir / "in.png", picture);
  return epdimg::panel_inks(epdimg::read_panel_picture(dir / "in.png", framing),
                            epdimg::Dither::kNone);
}

// The ink of each landscape row's first pixel, top to bottom, as one letter each: the
// stripes a picture of horizontal bands comes out as.
std::string rows(const epdimg::InkImage& inks) {
  std::string out;
  for (int y = 0; y < inks.height; ++y) {
    out += "wkr"[static_cast<int>(inks.at(0, y))];
  }
  return out;
}

std::string repeat(char c, int n) {
  return std::string(static_cast<std::size_t>(n), c);
}

// 250 x 200: 40 rows of black, 120 of white, 40 of red. Filled, it is cut to 122 rows.
TEST(Fill, GravityKeepsItsPart) {
  const auto bands = epdtest::rgb_png(250, 200, [](int, int y) {
    return y < 40 ? kBlack : y < 160 ? kWhite : kRed;
  });
  struct Case {
    Gravity gravity;
    std::string rows;
  };
  const Case cases[] = {
      {Gravity::kNorth, repeat('k', 40) + repeat('w', 82)},
      {Gravity::kSouth, repeat('w', 82) + repeat('r', 40)},
      {Gravity::kCenter, "k" + repeat('w', 120) + "r"},
      {Gravity::kNorthWest, repeat('k', 40) + repeat('w', 82)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.gravity));
    EXPECT_EQ(rows(framed(bands, {Scaling::kFill, c.gravity})), c.rows);
  }
}

// A picture far longer than the panel's shape: only the part kept is scaled, into the
// panel's size exactly, with the black end the gravity keeps.
TEST(Fill, ALongPictureKeepsItsEndAndStaysSmall) {
  const auto strip = epdtest::rgb_png(3, 5000, [](int, int y) { return y < 10 ? kBlack : kWhite; });
  const epdimg::InkImage north = framed(strip, {Scaling::kFill, Gravity::kNorth});
  const epdimg::InkImage south = framed(strip, {Scaling::kFill, Gravity::kSouth});
  ASSERT_EQ(north.width, 250);
  ASSERT_EQ(north.height, 122);
  // The portrait view's top is the landscape view's left edge.
  EXPECT_EQ(north.at(0, 60), Ink::kBlack);
  EXPECT_EQ(south.at(0, 60), Ink::kWhite);
}

// A square of grey, fitted: 122 x 122 in the middle of the landscape view, or at its side,
// on margins of the background.
TEST(Fit, MarginsTakeTheBackgroundWhereTheGravitySays) {
  const auto square = epdtest::rgb_png(100, 100, [](int, int) { return Rgb{60, 60, 60}; });
  struct Case {
    Gravity gravity;
    Ink background;
    int left;  // where the picture begins across
  };
  const Case cases[] = {
      {Gravity::kCenter, Ink::kWhite, 64},
      {Gravity::kCenter, Ink::kRed, 64},
      {Gravity::kWest, Ink::kBlack, 0},
      {Gravity::kSouthEast, Ink::kRed, 128},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.background));
    const epdimg::InkImage inks = framed(square, {Scaling::kFit, c.gravity, 0, c.background});
    for (int x = 0; x < 250; ++x) {
      const bool inside = x >= c.left && x < c.left + 122;
      ASSERT_EQ(inks.at(x, 61), inside ? Ink::kBlack : c.background) << "x " << x;
    }
  }
}

// A portrait picture with a black corner at its top left, turned.
TEST(Rotate, TurnsClockwiseBeforeFraming) {
  const auto corner =
      epdtest::rgb_png(122, 250, [](int x, int y) { return x < 10 && y < 10 ? kBlack : kWhite; });
  struct Case {
    int degrees;
    int x, y;  // where the corner lands in the landscape view
  };
  // Unturned, the portrait view turned to landscape puts its top left at the bottom left.
  const Case cases[] = {{0, 0, 121}, {90, 249, 0}, {180, 249, 0}, {270, 0, 121}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    const epdimg::InkImage inks = framed(corner, {Scaling::kNone, Gravity::kCenter, c.degrees});
    EXPECT_EQ(inks.at(c.x, c.y), Ink::kBlack);
    EXPECT_EQ(std::count(inks.pixels.begin(), inks.pixels.end(), Ink::kBlack), 100);
  }
}

// Pixels held in memory, as a Pillow image's, frame as their file does.
TEST(PixelView, ReadsAsTheFileOfThePixels) {
  std::vector<std::uint8_t> rgba;
  for (int y = 0; y < 90; ++y) {
    for (int x = 0; x < 300; ++x) {
      const auto v = static_cast<std::uint8_t>((x * 3 + y * 5) % 256);
      rgba.insert(rgba.end(),
                  {v, static_cast<std::uint8_t>(255 - v), 40, static_cast<std::uint8_t>(x % 255)});
    }
  }
  epdtest::PngPicture png{300, 90, PNG_COLOR_TYPE_RGB_ALPHA, 8, {}, {}, {}};
  png.samples.assign(rgba.begin(), rgba.end());
  const epdimg::Framing fill{Scaling::kFill, Gravity::kEast};
  const epdimg::PanelPicture view = epdimg::panel_picture(
      epdimg::PixelView{300, 90, epdimg::PixelFormat::kRgba, rgba.data(), 300 * 4}, fill);
  const epdimg::InkImage from_file = framed(png, fill);
  EXPECT_TRUE(epdimg::panel_inks(view, epdimg::Dither::kFloydSteinberg).pixels ==
              [&] {
                epdtest::TempDir dir;
                epdtest::write_png(dir / "in.png", png);
                return epdimg::panel_inks(epdimg::read_panel_picture(dir / "in.png", fill),
                                          epdimg::Dither::kFloydSteinberg);
              }()
                  .pixels);
  EXPECT_EQ(from_file.width, 250);
}

}  // namespace

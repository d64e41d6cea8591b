// A picture's whole road: PNG, the converter's planes, the driver's aligned transfer, and
// what the emulated panel shows, which must be the same picture pixel for pixel.
#include <gtest/gtest.h>

#include <cstdint>

#include "demo/pictures/pictures.h"
#include "epd/2in13_epd.h"
#include "sim/board.h"
#include "sim/panel.h"
#include "tests/tools/png_files.h"
#include "tools/image/image.h"

namespace {

using epdtest::Rgb;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{0xC8, 0x10, 0x2E};

// An irregular picture in the panel's three inks, with the corners and the first and last
// byte columns of the panel's rows marked.
Rgb landscape_pixel(int x, int y) {
  if ((x < 2 || x > 247) && (y < 2 || y > 119)) {
    return (x + y) % 2 ? kRed : kBlack;
  }
  // A mix of x and y whose every bit depends on both, so that neighbours differ irregularly.
  std::uint32_t h = static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y);
  h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
  h = (h ^ (h >> 13)) * 0xC2B2AE35u;
  h ^= h >> 16;
  const unsigned r = h % 3;
  return r == 0 ? kWhite : r == 1 ? kBlack : kRed;
}

epdsim::Colour as_panel_colour(Rgb rgb) {
  if (rgb == kBlack) {
    return epdsim::Colour::kBlack;
  }
  return rgb == kRed ? epdsim::Colour::kRed : epdsim::Colour::kWhite;
}

epdsim::Colour as_panel_colour(epdimg::Ink ink) {
  switch (ink) {
    case epdimg::Ink::kBlack:
      return epdsim::Colour::kBlack;
    case epdimg::Ink::kRed:
      return epdsim::Colour::kRed;
    case epdimg::Ink::kWhite:
      break;
  }
  return epdsim::Colour::kWhite;
}

// The frame the emulated panel shows after a full initialisation and the full refresh.
epdsim::Picture shown_after_full_refresh(const std::uint8_t* black, const std::uint8_t* red) {
  epdsim::BoardSettings settings;
  settings.keep_frames = true;
  epdsim::Board& board = epdsim::Board::instance();
  board.reset(settings);
  EPD_HW_Init();
  EPD_WhiteScreen_ALL(black, red);
  const auto& frames = board.panel()->frames();
  EXPECT_EQ(frames.size(), 1u);
  EXPECT_TRUE(board.panel()->reports().empty());
  return frames.empty() ? epdsim::Picture() : frames.back().picture;
}

epdimg::Planes planes_of(const std::filesystem::path& png) {
  return epdimg::to_planes(
      epdimg::map_inks(epdimg::to_landscape(epdimg::read_picture(png)), epdimg::Dither::kNone));
}

// Converts the PNG, sends it and checks every pixel the panel shows against landscape_pixel.
void expect_panel_shows_landscape_pixels(const std::filesystem::path& png) {
  const epdimg::Planes planes = planes_of(png);
  const epdsim::Picture shown = shown_after_full_refresh(planes.black.data(), planes.red.data());
  for (int y = 0; y < 122; ++y) {
    for (int x = 0; x < 250; ++x) {
      ASSERT_EQ(shown.at(x, y), as_panel_colour(landscape_pixel(x, y))) << x << ", " << y;
    }
  }
}

TEST(RoundTrip, LandscapePngComesBackFromThePanel) {
  epdtest::TempDir dir;
  epdtest::write_png(dir / "in.png", epdtest::rgb_png(250, 122, landscape_pixel));
  expect_panel_shows_landscape_pixels(dir / "in.png");
}

TEST(RoundTrip, PortraitPngIsTheLandscapeViewTurnedClockwise) {
  epdtest::TempDir dir;
  // Portrait pixel (px, py) shows at landscape (py, 121 - px).
  epdtest::write_png(dir / "in.png", epdtest::rgb_png(122, 250, [](int px, int py) {
                       return landscape_pixel(py, 121 - px);
                     }));
  expect_panel_shows_landscape_pixels(dir / "in.png");
}

TEST(RoundTrip, DemoPicturesShowAsTheConverterPreviewsThem) {
  struct Pair {
    const unsigned char* black;
    const unsigned char* red;
  };
  for (const Pair& p : {Pair{gImage_0, gImage_1}, Pair{gImage_2, gImage_3}}) {
    epdimg::Planes planes;
    std::copy(p.black, p.black + 4000, planes.black.begin());
    std::copy(p.red, p.red + 4000, planes.red.begin());
    const epdimg::InkImage preview = epdimg::from_planes(planes);
    const epdsim::Picture shown = shown_after_full_refresh(p.black, p.red);
    for (int y = 0; y < 122; ++y) {
      for (int x = 0; x < 250; ++x) {
        ASSERT_EQ(shown.at(x, y), as_panel_colour(preview.at(x, y))) << x << ", " << y;
      }
    }
  }
}

}  // namespace

// Windows onto a picture that epd-show laid down, on one emulated panel in-process, as a
// picture and then windows reach a real panel in separate runs: each window shows its
// picture in black and white at its place, and nothing else changes.
#include <gtest/gtest.h>

#include <sstream>

#include "sim/board.h"
#include "sim/panel.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/png_files.h"
#include "tools/image/image.h"
#include "tools/show/show.h"

namespace {

namespace fs = std::filesystem;
using epdimg::Ink;
using epdtest::Rgb;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{0xC8, 0x10, 0x2E};

// The three inks in no order, a different one for each seed.
Rgb scattered(int x, int y, unsigned seed) {
  unsigned h = static_cast<unsigned>(x) * 0x9E3779B1u ^ static_cast<unsigned>(y) * 0x85EBCA77u;
  h = (h ^ seed ^ (h >> 15)) * 0xC2B2AE3Du;
  const unsigned r = (h >> 13) % 3;
  return r == 0 ? kWhite : r == 1 ? kBlack : kRed;
}

epdsim::Colour colour_of(Ink ink) {
  switch (ink) {
    case Ink::kBlack:
      return epdsim::Colour::kBlack;
    case Ink::kRed:
      return epdsim::Colour::kRed;
    case Ink::kWhite:
      break;
  }
  return epdsim::Colour::kWhite;
}

struct Window {
  int x, y, width, height;
};

class WindowTest : public testing::TestWithParam<epdsim::PartialModel> {
 protected:
  void SetUp() override {
    epdsim::BoardSettings settings;
    settings.keep_frames = true;
    settings.partial = GetParam();
    epdsim::Board::instance().reset(settings);
  }
  void TearDown() override { epdsim::Board::instance().reset({}); }

  // Runs epd-show in-process; expects it to succeed quietly.
  void show(std::vector<std::string> args) {
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(epdshow::run(args, out, err), epdshow::kShown) << err.str();
    EXPECT_EQ(err.str(), "");
  }

  // Lays down a scattered picture and returns what the panel should show of it.
  epdimg::InkImage lay_base() {
    epdtest::write_png(dir_ / "base.png",
                       epdtest::rgb_png(250, 122, [](int x, int y) { return scattered(x, y, 1); }));
    show({(dir_ / "base.png").string()});
    return epdimg::from_planes(
        epdimg::to_planes(epdimg::map_inks(epdimg::read_picture(dir_ / "base.png"), {})));
  }

  // Shows a scattered window and marks what it should show on `expected`: its black pixels
  // turn black (its red ones print black), its white ones clear black, and red stays red: a
  // partial refresh drives the black ink alone.
  void show_window(const Window& w, unsigned seed, epdimg::InkImage& expected) {
    const auto colour = [seed](int x, int y) { return scattered(x, y, seed); };
    epdtest::write_png(dir_ / "window.png", epdtest::rgb_png(w.width, w.height, colour));
    show({"--window", std::to_string(w.x) + "," + std::to_string(w.y),
          (dir_ / "window.png").string()});
    for (int y = 0; y < w.height; ++y) {
      for (int x = 0; x < w.width; ++x) {
        Ink& shown = expected.at(w.x + x, w.y + y);
        if (colour(x, y) != kWhite) {
          shown = Ink::kBlack;
        } else if (shown == Ink::kBlack) {
          shown = Ink::kWhite;
        }
      }
    }
  }

  void expect_shown(const epdimg::InkImage& expected) {
    epdsim::Panel* panel = epdsim::Board::instance().panel();
    ASSERT_FALSE(panel->frames().empty());
    EXPECT_TRUE(panel->reports().empty());
    const epdsim::Picture& shown = panel->frames().back().picture;
    for (int y = 0; y < expected.height; ++y) {
      for (int x = 0; x < expected.width; ++x) {
        ASSERT_EQ(shown.at(x, y), colour_of(expected.at(x, y))) << x << ", " << y;
      }
    }
  }

  epdtest::TempDir dir_;
};

TEST_P(WindowTest, WindowShowsAtItsPlaceOverThePicture) {
  // In the middle; at the top, where a window starts in the row's padding; at the bottom
  // right corner; the panel's whole height.
  for (const Window& w : {Window{10, 2, 40, 16}, Window{100, 0, 33, 10}, Window{242, 114, 8, 8},
                          Window{0, 0, 5, 122}}) {
    epdimg::InkImage expected = lay_base();
    show_window(w, 2, expected);
    ASSERT_EQ(epdsim::Board::instance().panel()->frames().size() % 2, 0u);
    expect_shown(expected);
  }
}

// The first window leaves the panel's previous picture as it now shows, whether or not the
// controller copies it, so an overlapping second window leaves no pixel of the first.
TEST_P(WindowTest, WindowsFollowWindows) {
  epdimg::InkImage expected = lay_base();
  show_window({20, 10, 64, 32}, 3, expected);
  show_window({50, 26, 64, 32}, 4, expected);
  EXPECT_EQ(epdsim::Board::instance().panel()->frames().size(), 3u);
  expect_shown(expected);
}

INSTANTIATE_TEST_SUITE_P(BothControllers, WindowTest,
                         testing::Values(epdsim::PartialModel::kCopy, epdsim::PartialModel::kKeep),
                         [](const testing::TestParamInfo<epdsim::PartialModel>& info) {
                           return info.param == epdsim::PartialModel::kCopy ? "copies" : "keeps";
                         });

}  // namespace

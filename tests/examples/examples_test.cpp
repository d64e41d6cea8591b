// The examples as a user runs them, on the emulated panel: what they print, how they end,
// and every frame they leave.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/programs/pictures.h"
#include "tests/programs/process.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/png_files.h"

namespace {

namespace fs = std::filesystem;
using epdtest::picture_difference;
using epdtest::run_program;

const fs::path kExpected = EPD_EXPECTED_DIR;

// Gives an empty string for a file that cannot be opened, so a caller that needs the text has to
// check for that.
std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Three digits with leading zeros keep the names in frame order when sorted, up to 999: number 1
// of kind full is 001-full.png.
std::string frame_name(int number, const char* kind) {
  char name[32];
  std::snprintf(name, sizeof name, "%03d-%s.png", number, kind);
  return name;
}

class ExampleTest : public testing::Test {
 protected:
  // The environment variable sends the emulated panel's frames into this test's own folder, where
  // the checks look for them.
  epdtest::ProcessRun run(const std::string& program, const std::vector<std::string>& args) {
    return run_program(program, args, {"EPD_SIM_OUT=" + frames_.path().string()});
  }
  fs::path frame(int number, const char* kind) const { return frames_ / frame_name(number, kind); }

  // gtest builds a new fixture for each test, so frames of one test are not seen by another.
  epdtest::TempDir frames_;
};

TEST_F(ExampleTest, HelloShowsItsPageWithOneFullRefresh) {
  const epdtest::ProcessRun r = run(EPD_HELLO, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Init gpio for wiringpi\r\n");
  // The exact list also rules out a second refresh, which would have left another picture.
  EXPECT_EQ(frames_.visible_files(), (std::vector<std::string>{"001-full.png", "index.html"}));
  EXPECT_EQ(picture_difference(frame(1, "full"), kExpected / "hello.png"), "");
}

TEST_F(ExampleTest, ReadmeShowsTheHelloExampleAsItIs) {
  const std::string readme = text_of(fs::path(EPD_SOURCE_DIR) / "README.md");
  const std::string hello = text_of(fs::path(EPD_SOURCE_DIR) / "examples/hello/hello.c");
  // An empty text would leave just the fences to search for, and a wrong path could then go
  // unnoticed.
  ASSERT_FALSE(hello.empty());
  // The closing fence follows the source directly, so hello.c has to end in a newline for the
  // match.
  EXPECT_NE(readme.find("```c\n" + hello + "```\n"), std::string::npos);
}

// The clock lays its page as the base map, then rewrites the time's window once a second.
TEST_F(ExampleTest, ClockRefreshesItsWindowOnceASecondForAMinute) {
  const epdtest::ProcessRun r = run(EPD_CLOCK, {"12:34:50"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> expected = {frame_name(1, "base")};
  // Frame n shows 12:34:50 plus n - 2 seconds: frame 2 is the start time itself, frame 12 is
  // 12:35:00 and frame 61 is 12:35:49.
  for (int n = 2; n <= 61; ++n) {
    expected.push_back(frame_name(n, "partial"));
  }
  expected.push_back("index.html");
  ASSERT_EQ(frames_.visible_files(), expected);

  // 12:35:49, the minute's last second, in the frame of the page.
  EXPECT_EQ(picture_difference(frame(61, "partial"), kExpected / "clock-last.png"), "");
  // Every second shows a new time, and nothing changes outside the window.
  const epdtest::RgbPicture base = epdtest::read_rgb(frame(1, "base"));
  // Frame 2 is compared with the base map, so the base must not already show the start time.
  epdtest::RgbPicture before = base;
  for (int n = 2; n <= 61; ++n) {
    const epdtest::RgbPicture shown = epdtest::read_rgb(frame(n, "partial"));
    // Equal sizes keep the reads of the base and the previous frame in range below.
    ASSERT_EQ(shown.pixels.size(), base.pixels.size());
    bool changed = false;
    for (int y = 0; y < shown.height; ++y) {
      for (int x = 0; x < shown.width; ++x) {
        // Columns 65 to 183 and rows 50 to 73; the upper bounds are excluded.
        const bool in_window = x >= 65 && x < 65 + 7 * 17 && y >= 50 && y < 50 + 24;
        changed = changed || !(shown.at(x, y) == before.at(x, y));
        if (!in_window) {
          // An ASSERT, so that one stray pixel ends the test instead of reporting thousands.
          ASSERT_TRUE(shown.at(x, y) == base.at(x, y)) << "frame " << n << " at " << x << ", " << y;
        }
      }
    }
    EXPECT_TRUE(changed) << "frame " << n;
    before = shown;
  }
}

TEST_F(ExampleTest, ClockRefusesATimeOfDayThatIsNone) {
  // Each field just past its range, each field negative, a field short, a trailing character and
  // no number at all.
  for (const char* bad : {"24:00:00", "12:60:00", "12:34:60", "-1:00:00", "12:-1:00", "12:34:-1",
                          "12:34", "12:34:56x", "noon"}) {
    const epdtest::ProcessRun r = run(EPD_CLOCK, {bad});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.err, "usage: clock [HH:MM:SS]\n") << bad;
  }
  // No file at all may appear, so the argument has to be refused before the panel draws anything.
  EXPECT_TRUE(frames_.files().empty());
}

// The README's dashboard script: an hour of minutes, one run each, on a panel that keeps its
// red memory and remembers between runs. The flag goes up at 12:30 and down at 12:35.
TEST_F(ExampleTest, DashboardRunOnceAMinuteRefreshesPartiallyBetweenFullRefreshes) {
  // This file and the panel's own are passed to all 60 runs; they are what one process hands on to
  // the next.
  const std::string state = (frames_ / "dashboard.state").string();
  const std::string panel = "EPD_SIM_STATE=" + (frames_ / "panel.state").string();
  // Ten partial refreshes fit between full ones, hence 0, 11 and 22. The flag forces 30 and 35
  // before the next would be due at 33, and counting restarts from there: 35 + 11 = 46, 46 + 11 =
  // 57.
  const int full_at[] = {0, 11, 22, 30, 35, 46, 57};
  for (int minute = 0; minute < 60; ++minute) {
    char clock[40];
    std::snprintf(clock, sizeof clock, "EPD_SIM_CLOCK=2025-06-01T12:%02d", minute);
    // Each run gets its own folder, yet the frame number goes on from run to run, so minute 34 is
    // looked for as frame 35.
    const fs::path frames = frames_ / ("minute-" + std::to_string(minute));
    // The count shown is minute / 7, so it changes at 7, 14 and so on without forcing a full
    // refresh: it is 4 at minute 34 and 8 at minute 59.
    const epdtest::ProcessRun r =
        run_program(EPD_DASHBOARD, {state, std::to_string(minute / 7), "12:30"},
                    {panel, "EPD_SIM_PARTIAL=keep", clock, "EPD_SIM_OUT=" + frames.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The comma and space in front keep a text such as 10 reports from matching.
    EXPECT_NE(r.err.find(", 0 reports;"), std::string::npos) << minute << ": " << r.err;
    const bool full =
        std::find(std::begin(full_at), std::end(full_at), minute) != std::end(full_at);
    const fs::path frame = frames / frame_name(minute + 1, full ? "base" : "partial");
    ASSERT_TRUE(fs::exists(frame)) << minute << ": " << r.out;
    // The flag's last minute, when partial refreshes since 12:30 have to leave the same picture as
    // expected in full.
    if (minute == 34) {
      EXPECT_EQ(picture_difference(frame, kExpected / "dashboard-1234.png"), "");
    }
    if (minute == 59) {
      EXPECT_EQ(picture_difference(frame, kExpected / "dashboard-1259.png"), "");
    }
  }
}

TEST_F(ExampleTest, DashboardRefusesArgumentsItCannotShow) {
  // Too few arguments, a negative count, one of six digits, one with a trailing letter, an hour
  // out of range and one argument too many.
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{},
                                             {"s"},
                                             {"s", "-1"},
                                             {"s", "100000"},
                                             {"s", "3x"},
                                             {"s", "3", "25:00"},
                                             {"s", "3", "12:30", "x"}}) {
    const epdtest::ProcessRun r = run(EPD_DASHBOARD, bad);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "usage: dashboard STATE COUNT [ALARM]\n");
  }
  EXPECT_TRUE(frames_.files().empty());
}

// show_png shows what epd-image previews of the same picture, with the same options.
TEST_F(ExampleTest, ShowPngShowsTheConvertersPreview) {
  epdtest::TempDir work;
  // A gradient from 0 to 255 both ways, so x 399 gives 399 * 255 / 399 = 255. At 400 by 150 it is
  // larger than the panel and has to be scaled as well as dithered.
  epdtest::write_png(work / "wide.png", epdtest::rgb_png(400, 150, [](int x, int y) {
                       return epdtest::Rgb{static_cast<std::uint8_t>(x * 255 / 399),
                                           static_cast<std::uint8_t>(y * 255 / 149), 90};
                     }));
  for (const fs::path& picture :
       {fs::path(EPD_SOURCE_DIR) / "assets/lighthouse.png", work / "wide.png"}) {
    // A new folder for each picture, so that both are shown as frame 001.
    epdtest::TempDir frames;
    const epdtest::ProcessRun shown =
        run_program(EPD_SHOW_PNG, {picture.string()}, {"EPD_SIM_OUT=" + frames.path().string()});
    ASSERT_EQ(shown.status, 0) << shown.err;
    const fs::path preview = work / "preview.png";
    const epdtest::ProcessRun converted = run_program(
        EPD_IMAGE_TOOL, {picture.string(), "--fit", "--dither", "floyd", "-o", preview.string()});
    ASSERT_EQ(converted.status, 0) << converted.err;
    EXPECT_EQ(picture_difference(frames / "001-full.png", preview), "") << picture;
  }
}

TEST_F(ExampleTest, ShowPngTellsAFaultyPictureInOneLine) {
  const epdtest::ProcessRun r = run(EPD_SHOW_PNG, {(frames_ / "none.png").string()});
  // Status 1 tells a picture that cannot be shown from wrong arguments, which end the other
  // examples with 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "show_png: " + (frames_ / "none.png").string() + ": no such file\n");
  // Compared with an empty list rather than tested for emptiness, so a failure prints the names
  // found.
  EXPECT_EQ(frames_.files(), std::vector<std::string>{});
}

}  // namespace

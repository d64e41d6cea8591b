// epd-show --update as a script runs it, once a minute on a panel that remembers
// (EPD_SIM_STATE), under both models of the red memory: every picture shown exactly and no
// ghost; a full refresh at the first update and after every ten partial ones, partial ones
// between; a damaged state, a power cut and a state that cannot be kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tests/programs/process.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/png_files.h"

namespace {

namespace fs = std::filesystem;
using epdtest::Rgb;
using epdtest::run_program;

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{0xC8, 0x10, 0x2E};

// The segments of a seven-segment digit lit for 0 to 9: a b c d e f g.
constexpr const char* kSegments[10] = {"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                       "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

// Whether (x, y) of a 24 x 44 cell lies on a lit segment of `digit`.
bool on_segment(int digit, int x, int y) {
  const std::string lit = kSegments[digit];
  const auto has = [&](char s) { return lit.find(s) != std::string::npos; };
  const bool across = x >= 4 && x < 20;
  const bool left = x < 4;
  const bool right = x >= 20;
  return (has('a') && across && y < 4) || (has('g') && across && y >= 20 && y < 24) ||
         (has('d') && across && y >= 40) || (has('f') && left && y < 24) ||
         (has('b') && right && y < 24) || (has('e') && left && y >= 20) ||
         (has('c') && right && y >= 20);
}

// A clock face: HH:MM in black, a red bar above it that never changes.
Rgb clock_face(int hour, int minute, int x, int y) {
  if (y < 10 && x >= 20 && x < 230) {
    return kRed;
  }
  const int digits[4] = {hour / 10, hour % 10, minute / 10, minute % 10};
  const int lefts[4] = {40, 80, 140, 180};
  for (int i = 0; i < 4; ++i) {
    const int cx = x - lefts[i];
    const int cy = y - 40;
    if (cx >= 0 && cx < 24 && cy >= 0 && cy < 44 && on_segment(digits[i], cx, cy)) {
      return kBlack;
    }
  }
  const bool colon = x >= 118 && x < 124 && ((y >= 50 && y < 56) || (y >= 70 && y < 76));
  return colon ? kBlack : kWhite;
}

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of the files in a folder, sorted, hidden ones left out; none when there is no
// folder.
std::vector<std::string> files_in(const fs::path& dir) {
  std::vector<std::string> names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, error)) {
    if (const std::string name = entry.path().filename().string(); !name.starts_with(".")) {
      names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string two_digits(int n) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// A model of the red memory, and how many minutes of the dashboard to run on it: the hour
// of the README's script where it runs, and enough for three full refreshes on the other.
struct Controller {
  const char* model;
  int minutes;
};

class UpdateTest : public testing::TestWithParam<Controller> {
 protected:
  fs::path clock_picture(int minute) {
    const fs::path path = work_ / ("clock-" + two_digits(minute) + ".png");
    epdtest::write_png(path, epdtest::rgb_png(250, 122, [minute](int x, int y) {
                         return clock_face(12, minute, x, y);
                       }));
    return path;
  }
  // One run of epd-show --update at 12:MM on the emulated panel that remembers.
  epdtest::ProcessRun update(int minute, const fs::path& picture, const fs::path& frames,
                             std::vector<std::string> options = {}) {
    std::vector<std::string> args = {"--update", "--state", state_.string()};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(picture.string());
    return run_program(
        EPD_SHOW_TOOL, args,
        {"EPD_SIM_STATE=" + panel_.string(), std::string("EPD_SIM_PARTIAL=") + GetParam().model,
         "EPD_SIM_CLOCK=2025-06-01T12:" + two_digits(minute) + ":00Z",
         "EPD_SIM_OUT=" + frames.string()});
  }
  // The line epd-show says after the driver's set-up line.
  static std::string said(const epdtest::ProcessRun& r) {
    const std::string setup = "Init gpio for wiringpi\r\n";
    EXPECT_TRUE(r.out.starts_with(setup)) << r.out;
    return r.out.substr(std::min(r.out.size(), setup.size()));
  }
  // The one frame a run left, which must show the clock face of that minute exactly.
  static testing::AssertionResult shows(const fs::path& frame, int minute) {
    const epdtest::RgbPicture shown = epdtest::read_rgb(frame);
    if (shown.width != 250 || shown.height != 122) {
      return testing::AssertionFailure() << frame << " is not a frame";
    }
    for (int y = 0; y < 122; ++y) {
      for (int x = 0; x < 250; ++x) {
        if (!(shown.at(x, y) == clock_face(12, minute, x, y))) {
          return testing::AssertionFailure() << frame << " at " << x << ", " << y;
        }
      }
    }
    return testing::AssertionSuccess();
  }

  epdtest::TempDir work_;
  fs::path state_ = work_ / "epd-show.state";
  fs::path panel_ = work_ / "panel.state";
};

// The README's dashboard script: a picture a minute, one update each.
TEST_P(UpdateTest, AFullRefreshFirstAndAfterEveryTenPartialOnes) {
  int full = 0;
  for (int minute = 0; minute < GetParam().minutes; ++minute) {
    SCOPED_TRACE("12:" + two_digits(minute));
    const fs::path frames = work_ / ("frames-" + two_digits(minute));
    const epdtest::ProcessRun r = update(minute, clock_picture(minute), frames);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find(", 0 reports;"), std::string::npos) << r.err;
    const bool full_due = minute % 11 == 0;  // the first, then after every ten partial ones
    const std::string frame = (minute < 9 ? "00" : "0") + std::to_string(minute + 1) +
                              (full_due ? "-base.png" : "-partial.png");
    ASSERT_EQ(files_in(frames), (std::vector<std::string>{frame, "index.html"}));
    EXPECT_TRUE(shows(frames / frame, minute));
    const std::string line = said(r);
    if (full_due) {
      ++full;
      EXPECT_EQ(line, minute == 0 ? "full refresh: what the panel shows is not known\n"
                                  : "full refresh: 10 partial refreshes since the last full one\n");
    } else {
      EXPECT_TRUE(line.starts_with("partial refresh: ")) << line;
    }
  }
  EXPECT_EQ(full, (GetParam().minutes + 10) / 11);
}

TEST_P(UpdateTest, NothingChangedSendsNothing) {
  const fs::path picture = clock_picture(0);
  ASSERT_EQ(update(0, picture, work_ / "first").status, 0);
  const epdtest::ProcessRun r = update(1, picture, work_ / "again");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(said(r), "nothing to refresh: the panel shows this picture\n");
  EXPECT_EQ(files_in(work_ / "again"), std::vector<std::string>{"index.html"});
  EXPECT_EQ(r.err, "");  // the panel was not touched: no summary of a run that drove it
}

// A full refresh the interval does not allow yet: nothing is sent, and a later update shows
// it.
TEST_P(UpdateTest, ARedChangeSoonAfterAFullRefreshWaitsForALaterUpdate) {
  ASSERT_EQ(update(0, clock_picture(0), work_ / "first").status, 0);
  epdtest::write_png(work_ / "alarm.png", epdtest::rgb_png(250, 122, [](int x, int y) {
                       return x >= 200 && y >= 100 ? kRed : clock_face(12, 1, x, y);
                     }));
  epdtest::ProcessRun r = update(1, work_ / "alarm.png", work_ / "soon");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(said(r),
            "deferred: red changed, but the last full refresh was too recent; nothing sent (the "
            "next update shows it, from 120 s on)\n");
  r = update(1, work_ / "alarm.png", work_ / "now", {"--policy-min-interval", "0"});
  EXPECT_EQ(said(r), "full refresh: red changed\n");
}

TEST_P(UpdateTest, ADamagedStateOrAPowerCutMakesTheNextUpdateFull) {
  ASSERT_EQ(update(0, clock_picture(0), work_ / "first").status, 0);
  std::string damaged = text_of(state_);
  damaged[damaged.size() / 2] ^= 1;
  std::ofstream(state_, std::ios::binary) << damaged;
  epdtest::ProcessRun r = update(1, clock_picture(1), work_ / "damaged");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(r.err.starts_with("epd-show: the state " + state_.string() +
                                " is refused (damaged: its check does not match its contents); "
                                "the panel gets a full refresh\n"))
      << r.err;
  EXPECT_EQ(said(r), "full refresh: what the panel shows is not known\n");
  EXPECT_TRUE(shows(work_ / "damaged" / "002-base.png", 1));

  EXPECT_TRUE(said(update(2, clock_picture(2), work_ / "next")).starts_with("partial refresh"));
  fs::remove(panel_);  // the power cut: the panel comes up blank
  r = update(3, clock_picture(3), work_ / "after");
  EXPECT_EQ(said(r), "full refresh: what the panel shows is not known\n");
  EXPECT_TRUE(shows(work_ / "after" / "001-base.png", 3));
}

INSTANTIATE_TEST_SUITE_P(BothControllers, UpdateTest,
                         testing::Values(Controller{"keep", 60}, Controller{"copy", 23}),
                         [](const auto& info) { return std::string(info.param.model); });

// Where the state is kept without --state, and a state that cannot be kept.
TEST(UpdateState, TheDefaultStateIsUnderTheUsersStateFolder) {
  const epdtest::TempDir work;
  epdtest::write_png(work / "face.png", epdtest::rgb_png(250, 122, [](int x, int y) {
                       return clock_face(9, 30, x, y);
                     }));
  const std::string picture = (work / "face.png").string();
  epdtest::ProcessRun r = run_program(EPD_SHOW_TOOL, {"--update", picture},
                                      {"XDG_STATE_HOME=" + (work / "xdg").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(work / "xdg" / "epd-show" / "panel.state"));
  r = run_program(EPD_SHOW_TOOL, {"--update", picture},
                  {"XDG_STATE_HOME=relative", "HOME=" + (work / "home").string()});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(work / "home" / ".local" / "state" / "epd-show" / "panel.state"));

  const std::string unwritable = (work / "face.png" / "panel.state").string();
  r = run_program(EPD_SHOW_TOOL, {"--update", "--state", unwritable, picture},
                  {"EPD_SIM_OUT=" + (work / "frames").string()});
  EXPECT_EQ(r.status, 4);
  EXPECT_TRUE(r.err.starts_with("epd-show: cannot keep the state in " + unwritable + ": "))
      << r.err;
  EXPECT_TRUE(r.err.ends_with("; nothing was sent to the panel\n")) << r.err;
  EXPECT_EQ(files_in(work / "frames"), std::vector<std::string>{"index.html"});
}

}  // namespace

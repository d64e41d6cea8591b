// epd-show as a shell runs it: the frame it leaves is epd-image's preview of the picture,
// and every fault ends it with its own status and one line.
#include <gtest/gtest.h>

#include "tests/programs/pictures.h"
#include "tests/programs/process.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/png_files.h"

namespace {

namespace fs = std::filesystem;
using epdtest::Rgb;
using epdtest::run_program;

// Three inks and tones between them, so that dithering has something to do.
Rgb tone(int x, int y) {
  // Blocks of 25 x 20 pixels, with red ones on every third diagonal: (0, 0) gives 0 and is red,
  // (25, 0) gives 1 and is grey, (75, 0) gives 3 and is red again.
  if ((x / 25 + y / 20) % 3 == 0) {
    return {0xC8, 0x10, 0x2E};
  }
  // The remainder keeps the grey within a byte and makes it jump back to dark: x 30 in row 0 gives
  // 210, x 40 gives 280 and so 24.
  const auto level = static_cast<std::uint8_t>((x * 7 + y * 13) % 256);
  return {level, level, level};
}

// Inputs and previews go to work_, while frames_ is left to the emulated panel, so that a test can
// compare the listing of frames_ with exactly what a run should leave.
class ShowTest : public testing::Test {
 protected:
  fs::path picture(const std::string& name, int width, int height) {
    epdtest::write_png(work_ / name, epdtest::rgb_png(width, height, tone));
    return work_ / name;
  }
  epdtest::ProcessRun show(const std::vector<std::string>& args,
                           std::vector<std::string> environment = {}) {
    // Added after the caller's settings, so it is the one env keeps if a caller names EPD_SIM_OUT
    // too.
    environment.push_back("EPD_SIM_OUT=" + frames_.path().string());
    return run_program(EPD_SHOW_TOOL, args, environment);
  }
  // Runs epd-image on the same picture to get the pixels epd-show should leave. Each call writes
  // the same preview.png, so a result must be read before the next call.
  fs::path preview(const fs::path& picture, const std::vector<std::string>& options) {
    std::vector<std::string> args = {picture.string(), "--format", "png", "-o",
                                     (work_ / "preview.png").string()};
    args.insert(args.end(), options.begin(), options.end());
    const epdtest::ProcessRun r = run_program(EPD_IMAGE_TOOL, args);
    EXPECT_EQ(r.status, 0) << r.err;
    return work_ / "preview.png";
  }

  epdtest::TempDir work_;
  epdtest::TempDir frames_;
};

struct Shown {
  const char* name;
  int width, height;  // of the picture
  std::vector<std::string> options;
  const char* frame;  // the one frame the run leaves
};

// googletest finds this overload by the argument's type and prints the case's name in place of its
// raw bytes.
void PrintTo(const Shown& c, std::ostream* os) {
  *os << c.name;
}

// ShowTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ShownTest : public ShowTest, public testing::WithParamInterface<Shown> {};

TEST_P(ShownTest, FrameIsTheConvertersPreview) {
  const Shown& c = GetParam();
  const fs::path in = picture("in.png", c.width, c.height);
  std::vector<std::string> args = c.options;
  args.push_back(in.string());

  const epdtest::ProcessRun r = show(args);

  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Init gpio for wiringpi\r\n");
  std::vector<std::string> options = c.options;
  // --fast picks the refresh and not the pixels, so the preview is made without it; its effect is
  // checked through the frame's name, 001-fast.png in place of 001-base.png.
  std::erase(options, "--fast");
  // The whole listing is compared, so a second frame fails the test as surely as a missing one.
  EXPECT_EQ(frames_.visible_files(), (std::vector<std::string>{c.frame, "index.html"}));
  EXPECT_EQ(epdtest::picture_difference(frames_ / c.frame, preview(in, options)), "");
}

const Shown kShown[] = {
    {"landscape", 250, 122, {}, "001-base.png"},
    {"portrait_dithered", 122, 250, {"--dither", "atkinson"}, "001-base.png"},
    {"any_size_fitted", 400, 90, {"--fit", "--dither", "floyd"}, "001-base.png"},
    {"fast", 250, 122, {"--fast", "--dither=floyd"}, "001-fast.png"},
    {"filled_from_the_top", 300, 400, {"--fill", "--gravity", "north"}, "001-base.png"},
    {"turned_and_fitted_on_red",
     400,
     90,
     {"--rotate", "90", "--fit", "--background", "red", "--dither", "floyd"},
     "001-base.png"},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Pictures, ShownTest, testing::ValuesIn(kShown),
                         [](const testing::TestParamInfo<Shown>& info) { return info.param.name; });

// ---- Faults ---------------------------------------------------------------------------

struct Fault {
  const char* name;
  std::vector<std::string> args;  // "PICTURE" is a 250 x 122 picture, "SMALL" 40 x 16
  // A part of the message is enough here; the test itself checks the prefix and the line count.
  const char* says;
};

void PrintTo(const Fault& c, std::ostream* os) {
  *os << c.name;
}

// Each window case is built to break one rule. SMALL is 40 x 16: at x 211 it ends at 251, one past
// 250. At y 114 it ends at 130, past 122, though both edges lie on byte boundaries, which run 0,
// 2, 10, 18 and so on by eights. At y 8 it fits but lies off them. The cases with a stray option
// use y 2, whose edges 2 and 18 are valid, so only the option is at fault.
const Fault kFaults[] = {
    {"no_picture", {}, "no picture"},
    {"missing_file", {"gone.png"}, "gone.png: no such file"},
    {"not_a_picture", {"NOTPNG"}, "not a picture file"},
    {"wrong_size", {"SMALL"}, "picture is 40 x 16; the panel takes 250 x 122 or 122 x 250"},
    {"two_pictures", {"PICTURE", "PICTURE"}, "more than one picture"},
    {"unknown_option", {"--colour", "PICTURE"}, "unknown option '--colour'"},
    {"bad_dither",
     {"--dither", "ordered", "PICTURE"},
     "--dither takes none, floyd, atkinson or floyd-lab"},
    {"window_not_a_place", {"--window", "10", "SMALL"}, "--window takes X,Y"},
    {"window_negative", {"--window", "-8,2", "SMALL"}, "--window takes X,Y"},
    {"window_past_the_right", {"--window", "211,2", "SMALL"}, "reaches past the panel's"},
    {"window_past_the_bottom", {"--window", "0,114", "SMALL"}, "reaches past the panel's"},
    {"window_off_a_byte",
     {"--window", "0,8", "SMALL"},
     "a window's top and bottom (here y 8 and 24) must lie on the panel's byte"},
    {"window_with_fit", {"--window", "0,2", "--fit", "SMALL"}, "--fit does not apply"},
    {"window_with_fast", {"--fast", "--window", "0,2", "SMALL"}, "--fast does not apply"},
    {"window_with_fill",
     {"--window", "0,2", "--rotate", "90", "--fill", "SMALL"},
     "--fill does not apply to --window"},
    {"window_larger_than_the_panel",
     {"--window", "0,2", "PICTURE", "--rotate", "90"},
     "picture is 122 x 250; a window fits within the panel's 250 x 122"},
    {"fit_and_fill", {"--fit", "--fill", "PICTURE"}, "--fit and --fill exclude each other"},
    {"gravity_alone", {"--gravity", "north", "PICTURE"}, "--gravity goes with --fit or --fill"},
    {"bad_rotation", {"--rotate", "45", "PICTURE"}, "--rotate takes 0, 90, 180 or 270"},
    {"timeout_zero", {"--timeout", "0", "PICTURE"}, "--timeout takes a number of seconds"},
    {"timeout_words", {"--timeout", "soon", "PICTURE"}, "--timeout takes a number of seconds"},
    {"update_with_window", {"--update", "--window", "0,2", "SMALL"}, "--window does not apply"},
    {"update_with_fast", {"--update", "--fast", "PICTURE"}, "--fast does not apply to --update"},
    {"state_alone", {"--state", "s", "PICTURE"}, "--state goes with --update"},
    {"policy_alone", {"--policy-full-every", "5", "PICTURE"}, "--policy-full-every goes with"},
    {"policy_count_words",
     {"--update", "--policy-full-every", "ten", "PICTURE"},
     "--policy-full-every takes a whole number from 0 to 1000000"},
    {"policy_share_above_all",
     {"--update", "--policy-full-above", "101", "PICTURE"},
     "--policy-full-above takes a whole number from 0 to 100"},
    {"policy_time_unit",
     {"--update", "--policy-min-interval", "3mins", "PICTURE"},
     "--policy-min-interval takes a time such as 90, 90s, 3min, 24h or 2d"},
    {"policy_time_empty", {"--update", "--policy-full-after=h", "PICTURE"}, "takes a time such as"},
};

class FaultTest : public ShowTest, public testing::WithParamInterface<Fault> {};

TEST_P(FaultTest, OneLineStatusOneAndNothingSent) {
  std::vector<std::string> args;
  // The placeholder words become real files in work_; other words pass through as they are, so
  // gone.png must not exist in the directory the test runs in.
  for (const std::string& arg : GetParam().args) {
    if (arg == "PICTURE") {
      args.push_back(picture("picture.png", 250, 122).string());
    } else if (arg == "SMALL") {
      args.push_back(picture("small.png", 40, 16).string());
    } else if (arg == "NOTPNG") {
      // The name says PNG and the bytes do not, so the refusal has to come from the contents.
      epdtest::write_bytes(work_ / "photo.png", {'G', 'I', 'F', '8'});
      args.push_back((work_ / "photo.png").string());
    } else {
      args.push_back(arg);
    }
  }

  const epdtest::ProcessRun r = show(args);

  EXPECT_EQ(r.status, 1);
  // A good run prints the driver's set-up line here, so an empty stream shows that the set-up was
  // not reached.
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("epd-show: ")) << r.err;
  EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // Not even index.html is there, unlike after the failed set-up below, where the emulated board
  // had already been called.
  EXPECT_TRUE(frames_.files().empty());
}

INSTANTIATE_TEST_SUITE_P(EveryFault, FaultTest, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<Fault>& info) { return info.param.name; });

TEST_F(ShowTest, FailedBoardSetUpStopsTheRunBeforeThePanel) {
  const fs::path trace = work_ / "trace";
  const epdtest::ProcessRun r = show({picture("in.png", 250, 122).string()},
                                     {"EPD_SIM_FAULT=setup", "EPD_SIM_TRACE=" + trace.string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err,
            "epd-show: the board set-up failed (wiringPiSetup returned -1); nothing was sent to "
            "the panel\n");
  const auto calls = epdtest::read_bytes(trace);
  // The trace holds its heading and the one failed call; another call to the board after the
  // failure would add a line and break the match.
  EXPECT_EQ(std::string(calls.begin(), calls.end()), "# epd-sim trace 1\n0 setup -> -1\n");
  EXPECT_EQ(frames_.visible_files(), std::vector<std::string>{"index.html"});
}

// The panel at its own pace stays busy for seconds; the watchdog ends the run long before.
TEST_F(ShowTest, PanelBusyPastTheTimeoutEndsTheRunWithTheWiringHint) {
  const epdtest::ProcessRun r =
      show({"--timeout", "0.05", picture("in.png", 250, 122).string()}, {"EPD_SIM_SPEED=1"});
  // A status of its own, apart from 1 for a bad command and 2 for a failed set-up; timeout(1) uses
  // the same number.
  EXPECT_EQ(r.status, 124);
  EXPECT_EQ(r.err,
            "epd-show: the panel was still busy after 0.05 s; check the wiring of BUSY (GPIO 24, "
            "header pin 18; board library pin 5) and "
            "the panel's power\n");
}

// With EPD_SIM_STATE the emulated panel remembers between runs, as a real one that stays
// powered does: a window goes onto the picture the run before laid down.
TEST_F(ShowTest, AWindowInTheNextRunGoesOntoThePictureShown) {
  const std::string state = "EPD_SIM_STATE=" + (work_ / "panel.state").string();
  const fs::path base = picture("base.png", 250, 122);
  // Asserted, because the second run has nothing to draw onto unless this one has laid down its
  // picture.
  ASSERT_EQ(show({base.string()}, {state}).status, 0);
  // A black bar 40 x 8. Placed at y 10 it ends at 18, and both lie on the byte boundaries a window
  // needs.
  epdtest::write_png(work_ / "bar.png", epdtest::rgb_png(40, 8, [](int, int) { return Rgb{}; }));

  const epdtest::ProcessRun r = show({(work_ / "bar.png").string(), "--window", "100,10"}, {state});

  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(", 0 reports;"), std::string::npos) << r.err;
  // The count carries on from the first run's 001 through the state file, and that run's frame is
  // no longer listed although both runs share the folder.
  EXPECT_EQ(frames_.visible_files(), (std::vector<std::string>{"002-partial.png", "index.html"}));
  // The expected frame is the base picture's preview with the bar painted in by hand, x 100 to 139
  // and y 10 to 17; the rest must have survived the partial refresh.
  epdtest::RgbPicture expected = epdtest::read_rgb(preview(base, {}));
  for (int y = 10; y < 18; ++y) {
    for (int x = 100; x < 140; ++x) {
      // Pixels are stored row by row: (100, 10) is 10 x 250 + 100 = 2600.
      expected.pixels[static_cast<std::size_t>(y * expected.width + x)] = Rgb{0, 0, 0};
    }
  }
  const epdtest::RgbPicture shown = epdtest::read_rgb(frames_ / "002-partial.png");
  EXPECT_TRUE(shown.pixels == expected.pixels);
}

// The picture is never written over: not as --update's state, nor by an output of the
// emulated board; a state file named twice is kept once.
TEST_F(ShowTest, ThePictureAndTheStateAreNeverAnOutputOfTheRun) {
  const fs::path in = picture("in.png", 250, 122);
  const std::vector<std::uint8_t> bytes = epdtest::read_bytes(in);
  const std::string state = (work_ / "s").string();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> environment;
    int status;
    std::string said;  // a line of standard error
  };
  // A clash over --state is refused with status 1, while a clash over an emulator setting only
  // drops that setting and the run goes on to status 0.
  const Case cases[] = {
      {{in.string(), "--update", "--state", in.string()},
       {},
       1,
       "epd-show: --state " + in.string() + " is the same file as the picture " + in.string() +
           "\n"},
      {{in.string()},
       {"EPD_SIM_TRACE=" + in.string()},
       0,
       "epd-sim: EPD_SIM_TRACE=" + in.string() + " is the same file as the picture " + in.string() +
           ": EPD_SIM_TRACE is left out\n"},
      {{in.string(), "--update", "--state", state},
       {"EPD_SIM_STATE=" + state},
       0,
       "epd-sim: EPD_SIM_STATE=" + state + " is the same file as --state " + state +
           ": EPD_SIM_STATE is left out\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    const epdtest::ProcessRun r = show(c.args, c.environment);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    // Checked after each run, since the cases share one picture and a later one would otherwise
    // take the blame for an earlier overwrite.
    EXPECT_EQ(epdtest::read_bytes(in), bytes);
  }
}

TEST_F(ShowTest, HelpGoesToStandardOutput) {
  const epdtest::ProcessRun r = run_program(EPD_SHOW_TOOL, {"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out.starts_with("Usage: epd-show")) << r.out;
  // The places a window's edge may take: 122 is 15 x 8 + 2, so the first step is 2 and the others
  // are 8.
  EXPECT_NE(r.out.find("0, 2, 10, 18, 26"), std::string::npos) << r.out;
}

}  // namespace

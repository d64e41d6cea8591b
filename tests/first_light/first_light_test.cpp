// epd-first-light: the refresh's time tells a panel that did its refresh from one whose busy
// line never went high; on the emulated panel the run leaves the test card.
#include "tools/first_light/first_light.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "demo/pictures/pictures.h"
#include "tests/programs/process.h"
#include "tests/support/temp_dir.h"
#include "tools/image/image.h"

namespace {

using epdfirst::Board;
using epdtest::run_program;
using std::chrono::milliseconds;

// Checks the verdict on a refresh time, then the whole program. The table of times goes straight
// to judge, which needs no board. The run tests start the built tool as a process, with its
// emulated panel writing frames into a temporary folder, and look at the exit status, both output
// streams and the picture left there.
struct Timed {
  const char* name;
  Board board;
  milliseconds refresh;
  int status;
  const char* says;
};

// GoogleTest finds this through the argument's namespace and prints the case's name in place of
// its raw bytes.
void PrintTo(const Timed& c, std::ostream* os) {
  *os << c.name;
}

class JudgeTest : public testing::TestWithParam<Timed> {};

TEST_P(JudgeTest, SaysWhatTheRefreshTimeMeans) {
  const Timed& c = GetParam();
  const epdfirst::Verdict verdict = epdfirst::judge(c.refresh, c.board);
  EXPECT_EQ(verdict.status, c.status);
  // Looks for a fragment of the text, so the wording around it may change without breaking the
  // test.
  EXPECT_NE(verdict.text.find(c.says), std::string::npos) << verdict.text;
}

// The limit itself counts as a refresh and one millisecond less does not. Times are shown in
// seconds with one decimal: 14,900 ms reads as 14.9 s and 180 ms as 0.2 s. On the emulated board
// even 0 ms passes, so the board decides as well as the time.
INSTANTIATE_TEST_SUITE_P(
    FirstLight, JudgeTest,
    testing::Values(Timed{"a_full_refresh", Board::kPanel, milliseconds{14'900},
                          epdfirst::kRefreshed, "busy for 14.9 s"},
                    Timed{"the_shortest_refresh", Board::kPanel, epdfirst::kShortestRefresh,
                          epdfirst::kRefreshed, "If it stays blank"},
                    Timed{"just_too_short", Board::kPanel,
                          epdfirst::kShortestRefresh - milliseconds{1}, epdfirst::kNeverBusy,
                          "the busy line never went high"},
                    Timed{"over_at_once", Board::kPanel, milliseconds{180}, epdfirst::kNeverBusy,
                          "over after 0.2 s"},
                    Timed{"the_emulated_board", Board::kEmulated, milliseconds{0},
                          epdfirst::kRefreshed, "The panel shows the test card"}),
    [](const testing::TestParamInfo<Timed>& info) { return std::string(info.param.name); });

class FirstLightRunTest : public testing::Test {
 protected:
  // The environment is taken by value, so the frame folder is added to a copy and each run of a
  // test writes into the same frames_.
  epdtest::ProcessRun run(const std::vector<std::string>& args,
                          std::vector<std::string> environment = {}) {
    environment.push_back("EPD_SIM_OUT=" + frames_.path().string());
    return run_program(EPD_FIRST_LIGHT_TOOL, args, environment);
  }
  epdtest::TempDir frames_;
};

TEST_F(FirstLightRunTest, ShowsTheTestCardWithTheFullRefresh) {
  const epdtest::ProcessRun r = run({});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("The panel shows the test card"), std::string::npos) << r.out;
  ASSERT_EQ(frames_.visible_files(), (std::vector<std::string>{"001-full.png", "index.html"}));

  epdimg::Planes card;
  // The plane's size sets how much is copied, so each image array must hold at least that many
  // bytes.
  std::copy(gImage_0, gImage_0 + card.black.size(), card.black.begin());
  std::copy(gImage_1, gImage_1 + card.red.size(), card.red.begin());
  const epdimg::InkImage expected = epdimg::from_planes(card);
  // Without dithering each pixel is mapped to an ink by itself, so no error spreads from one pixel
  // to its neighbours and the comparison can be exact.
  const epdimg::InkImage shown =
      epdimg::map_inks(epdimg::read_picture(frames_ / "001-full.png"), epdimg::Dither::kNone);
  for (int y = 0; y < 122; ++y) {
    for (int x = 0; x < 250; ++x) {
      // An assertion rather than an expectation: it stops at the first wrong pixel instead of
      // reporting up to 122 x 250 = 30,500 of them.
      ASSERT_EQ(shown.at(x, y), expected.at(x, y)) << x << ", " << y;
    }
  }
}

TEST_F(FirstLightRunTest, AFailedSetUpSendsNothingAndSaysWhatToCheck) {
  const epdtest::ProcessRun r = run({}, {"EPD_SIM_FAULT=setup"});
  EXPECT_EQ(r.status, epdfirst::kSetupFailed);
  EXPECT_NE(r.err.find("the board set-up failed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("enable SPI"), std::string::npos) << r.err;
  const std::vector<std::string> files = frames_.visible_files();
  // Other files may be there; what must be missing is the frame that a refresh would have left.
  EXPECT_EQ(std::count(files.begin(), files.end(), "001-full.png"), 0);
}

TEST_F(FirstLightRunTest, TakesNoArgumentsButHelp) {
  const epdtest::ProcessRun help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: epd-first-light", 0), 0u) << help.out;
  // Help that was asked for goes to standard output with status 0; the same usage text after a
  // stray argument is an error and goes to standard error alone.
  const epdtest::ProcessRun stray = run({"picture.png"});
  EXPECT_EQ(stray.status, epdfirst::kBadUsage);
  EXPECT_EQ(stray.err.rfind("usage: epd-first-light", 0), 0u) << stray.err;
  EXPECT_TRUE(stray.out.empty()) << stray.out;
}

}  // namespace

// The whole demo run in-process: every byte, pause and busy wait it sends, recorded once
// and read by every case below (CTest runs them all in one process).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "demo/pictures/pictures.h"
#include "gui/epd_gui.h"
#include "tests/demo/console.h"
#include "tests/demo/golden.h"
#include "tests/support/panel_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Tokens = std::vector<std::string>;

// One in-process run of the whole demo, made once and read by the tests below.
struct RunRecord {
  // Overwritten by the run; -1 cannot pass for success.
  int status = -1;
  std::string out;
  Tokens tokens;
  std::vector<epdtest::Command> commands;
  std::vector<std::string> framing_faults;
};

// The static is filled on the first call and every later call returns the same record, so
// whichever test comes first pays for the run. That first call captures standard output itself, so
// no test may have a capture open when it calls this.
const RunRecord& demo_run() {
  static const RunRecord record = [] {
    RunRecord r;
    epdtest::reset_board();
    testing::internal::CaptureStdout();
    r.status = demo_main();
    r.out = testing::internal::GetCapturedStdout();
    // All three views are taken from the same events, straight after the run and before anything
    // can reset the board.
    r.tokens = epdtest::tokens(epdtest::events());
    r.commands = epdtest::commands(epdtest::events());
    r.framing_faults = epdtest::framing_faults(epdtest::events());
    return r;
  }();
  return record;
}

TEST(DemoRun, RunsInProcessWithTheSameOutputAndFramesEveryByte) {
  EXPECT_EQ(demo_run().status, 0);
  EXPECT_EQ(demo_run().out, epdtest::kDemoStdout);
  EXPECT_EQ(demo_run().framing_faults, std::vector<std::string>{});
}

// What each reset pulse starts, told apart by the bytes after it.
std::string kind_after_reset(const Tokens& t, std::size_t i) {
  // Answers false past the end, so a reset near the end of the stream gives "unknown" instead of a
  // bad read.
  auto at = [&](std::size_t k, const char* token) { return i + k < t.size() && t[i + k] == token; };
  if (at(4, "busy") && at(6, "busy") && at(8, "delay10")) {
    return "full";
  }
  // Differs from "full" only in offset 8, where the pause is counted by xms and not by delay.
  if (at(4, "busy") && at(6, "busy") && at(8, "xms10")) {
    return "drawing";
  }
  if (at(4, "C12") && at(7, "D27")) {
    return "fast";
  }
  if (at(4, "C3C") && at(5, "D80")) {
    return "windows";
  }
  return "unknown";
}

TEST(DemoRun, InitialisesThePanelInStageOrder) {
  std::vector<std::string> kinds;
  for (std::size_t i = 0; i < demo_run().tokens.size(); ++i) {
    if ((demo_run().tokens)[i] == "rst0") {
      kinds.push_back(kind_after_reset(demo_run().tokens, i));
    }
  }
  std::vector<std::string> expected = {"fast", "full", "full"};
  // One for each clock value from 0 to 10.
  expected.insert(expected.end(), 11, "windows");
  expected.insert(expected.end(), {"full", "drawing", "full"});
  EXPECT_EQ(kinds, expected);
}

TEST(DemoRun, SleepsFiveTimesAndPausesInOrder) {
  int sleeps = 0;
  Tokens pauses;
  // Stops one short of the end because a sleep is recognised by two tokens, C10 and the D01 after
  // it.
  for (std::size_t i = 0; i + 1 < demo_run().tokens.size(); ++i) {
    const std::string& t = (demo_run().tokens)[i];
    sleeps += t == "C10" && (demo_run().tokens)[i + 1] == "D01";
    // delay10 occurs inside the initialisations and would drown the pauses between stages.
    const bool stage_pause = t.rfind("delay", 0) == 0 && t != "delay10";
    if (stage_pause || t == "xms3000") {
      pauses.push_back(t);
    }
  }
  // The loop never looks at the last token, so a closing pause is added here.
  if (demo_run().tokens.back().rfind("delay", 0) == 0) {
    pauses.push_back(demo_run().tokens.back());
  }
  EXPECT_EQ(sleeps, 5);
  Tokens expected = {"delay2000", "delay2000"};
  expected.insert(expected.end(), 11, "delay100");
  expected.insert(expected.end(), {"delay3000", "xms3000", "delay2000"});
  EXPECT_EQ(pauses, expected);
}

TEST(DemoRun, FirstByteIsTheFastInitialisationsResetAndLastIsDeepSleep) {
  std::vector<std::string> bytes;
  for (const std::string& t : demo_run().tokens) {
    // Only byte tokens begin with a capital C or D; busy and delay do not match.
    if (t[0] == 'C' || t[0] == 'D') {
      bytes.push_back(t);
    }
  }
  // Keeps size() - 2 below from wrapping round.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.front(), "C12");
  EXPECT_EQ(bytes[bytes.size() - 2], "C10");
  EXPECT_EQ(bytes.back(), "D01");
}

// The command index just after the base map's third memory write.
std::size_t after_base_map(const std::vector<epdtest::Command>& commands) {
  for (std::size_t i = 0; i + 1 < commands.size(); ++i) {
    const bool base_map_refresh = commands[i].command == 0x22 && commands[i].data == Bytes{0xF4};
    if (base_map_refresh) {
      return i + 3;  // 0x22, 0x20, then 0x26 with the black picture again
    }
  }
  return commands.size();
}

TEST(DemoRun, CounterShowsElevenClockValues) {
  const auto& c = demo_run().commands;
  std::size_t i = after_base_map(c);
  const std::uint32_t y_starts[] = {188, 156, 114, 74, 42};
  for (int value = 0; value <= 10; ++value) {
    SCOPED_TRACE("clock value 00:" + std::to_string(value));
    // A value takes 28 commands: 0x3C, five windows of five, then the refresh at i + 26 and one
    // more. The check asks for one beyond them, so that c[i] after the loop can be read too.
    ASSERT_LT(i + 28, c.size());
    ASSERT_EQ(c[i].command, 0x3C);
    // Each digit's picture is 256 bytes, and the last digit comes first. Value 10 gives Num + 0,
    // then Num + 256, and the other three windows never change.
    const unsigned char* pictures[] = {Num + 256 * (value % 10), Num + 256 * (value / 10),
                                       gImage_numdot, Num, Num};
    for (int w = 0; w < 5; ++w) {
      const std::size_t at = i + 1 + 5 * w;
      // Rows are sent counting from 0, and the window's other command counts from the far end: 188
      // gives 187 and 249 - 187 = 62.
      const std::uint8_t start_row = static_cast<std::uint8_t>(y_starts[w] - 1);
      EXPECT_EQ(c[at].data, (Bytes{0x0A, 0x03}));
      EXPECT_EQ(c[at + 1].data[0], static_cast<std::uint8_t>(249 - start_row));
      EXPECT_EQ(c[at + 3].data, (Bytes{start_row, 0x00}));
      ASSERT_EQ(c[at + 4].command, 0x24);
      EXPECT_EQ(c[at + 4].data, Bytes(pictures[w], pictures[w] + 256)) << "window " << w + 1;
    }
    EXPECT_EQ(c[i + 26].command, 0x22);
    EXPECT_EQ(c[i + 26].data, Bytes{0xFF});
    i += 28;
  }
  EXPECT_EQ(c[i].command, 0x12) << "the blank stage's initialisation follows the last value";
}

TEST(DemoRun, DrawingPageIsSentAsTheCanvasPlanes) {
  const auto& c = demo_run().commands;
  // The drawing initialisation is the only one with data-entry byte 0x01.
  auto gui = std::find_if(c.begin(), c.end(), [](const epdtest::Command& k) {
    return k.command == 0x11 && k.data == Bytes{0x01};
  });
  ASSERT_NE(gui, c.end());
  // Searches on from the drawing initialisation, as the stages before it send 0x24 too.
  auto black = std::find_if(gui, c.end(), [](const auto& k) { return k.command == 0x24; });
  ASSERT_NE(black, c.end());
  ASSERT_NE(black + 1, c.end());
  // Compares with the canvas as it stands after the run, so this holds only while no later stage
  // draws on it.
  EXPECT_EQ(black->data, Bytes(BWimage, BWimage + 4000));
  Bytes inverted_red(RWimage, RWimage + 4000);
  for (auto& b : inverted_red) {
    // ~ works on an int, and the cast brings it back to one byte: 0x0F becomes 0xF0.
    b = static_cast<std::uint8_t>(~b);
  }
  EXPECT_EQ((black + 1)->command, 0x26);
  EXPECT_EQ((black + 1)->data, inverted_red);
}

// FNV-1a over every token: any change to the bytes, pauses or busy waits changes it.
std::uint64_t digest(const Tokens& tokens) {
  std::uint64_t h = 14695981039346656037ULL;
  for (const std::string& t : tokens) {
    // The space marks where a token ends; without it, tokens divided at other places would hash
    // alike. The product wraps modulo 2^64, as the hash expects.
    for (char ch : t + " ") {
      h = (h ^ static_cast<unsigned char>(ch)) * 1099511628211ULL;
    }
  }
  return h;
}

TEST(DemoRun, TrafficMatchesTheGoldenFile) {
  const std::vector<std::string> run = epdtest::golden_lines(demo_run().tokens);
  // Being set is enough, whatever the value: EPD_UPDATE_GOLDEN=0 rewrites the file too.
  if (std::getenv("EPD_UPDATE_GOLDEN") != nullptr) {
    ASSERT_TRUE(epdtest::write_lines(EPD_DEMO_GOLDEN, run)) << "cannot write " EPD_DEMO_GOLDEN;
    // Ends the test as skipped, so a rewrite is not taken for a passed comparison.
    GTEST_SKIP() << "rewrote " EPD_DEMO_GOLDEN;
  }
  const std::vector<std::string> golden = epdtest::read_lines(EPD_DEMO_GOLDEN);
  ASSERT_FALSE(golden.empty()) << "cannot read " EPD_DEMO_GOLDEN;
  const std::string difference = epdtest::first_difference(golden, run);
  if (!difference.empty()) {
    ADD_FAILURE() << EPD_DEMO_GOLDEN ", " << difference;
  }
}

// Hashes the tokens themselves and not the golden's lines, so rewriting the golden file leaves
// this value to be changed by hand.
TEST(DemoRun, TrafficMatchesTheGoldenDigest) {
  // Update only after checking the frames of a changed run by eye.
  EXPECT_EQ(digest(demo_run().tokens), 0xbd4f783035155384ULL)
      << std::hex << "digest 0x" << digest(demo_run().tokens);
}

}  // namespace

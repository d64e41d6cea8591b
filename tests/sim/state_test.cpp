// The panel's state file: what a panel that stayed powered keeps from one run to the next,
// written at the end of a run and read back at the start of the next; a file that is not a
// state, or one damaged since, refused in one line, the run starting on a blank panel.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "epd/2in13_epd.h"
#include "files/record_file.h"
#include "sim/board.h"
#include "sim/outputs/state_file.h"
#include "sim/panel.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using epdsim::PanelState;

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A picture with a bit of everything: black, red and white pixels, a row of padding bits.
std::array<std::uint8_t, EPD_PLANE_BYTES> plane(unsigned seed) {
  std::array<std::uint8_t, EPD_PLANE_BYTES> p{};
  for (std::size_t i = 0; i < p.size(); ++i) {
    p[i] = static_cast<std::uint8_t>((i * 37 + seed * 101) ^ (i >> 3));
  }
  return p;
}

class StateFileTest : public testing::Test {
 protected:
  void TearDown() override { epdsim::Board::instance().reset({}); }

  // A run on the board with the state file: set-up, the driver's calls, the run's end.
  template <typename Calls>
  std::string run(Calls calls, std::uint64_t clock_ms = 1000) {
    epdsim::BoardSettings settings;
    settings.state_path = state_.string();
    settings.clock_ms = clock_ms;
    testing::internal::CaptureStderr();
    epdsim::Board::instance().reset(settings);
    calls(*epdsim::Board::instance().panel());
    epdsim::Board::instance().reset({});
    return testing::internal::GetCapturedStderr();
  }

  epdtest::TempDir dir_;
  fs::path state_ = dir_ / "panel.state";
};

TEST_F(StateFileTest, APanelThatStayedPoweredHoldsWhatTheLastRunLeft) {
  const auto black = plane(1);
  const auto red = plane(2);
  PanelState left;
  EXPECT_EQ(run([&](epdsim::Panel& panel) {
              EPD_HW_Init();
              EPD_SetRAMValue_BaseMap(black.data(), red.data());
              EPD_DeepSleep();
              left = panel.state();
            }),
            "");
  ASSERT_TRUE(fs::exists(state_));
  EXPECT_TRUE(left.asleep);
  EXPECT_EQ(left.frames, 1);

  // The next run starts where that one ended; the panel came up at the first run's start.
  run(
      [&](epdsim::Panel& panel) {
        EXPECT_EQ(panel.state(), left);
        EXPECT_EQ(epdsim::Board::instance().powered_since_ms(), 1000u);
        EXPECT_TRUE(panel.busy(0));  // asleep: only a reset wakes it
      },
      500'000);
}

TEST_F(StateFileTest, AStateReadsBackAsItWasWritten) {
  PanelState state;
  state.black = plane(3);
  state.red = plane(4);
  state.shown.set(0, 0, epdsim::Colour::kRed);
  state.shown.set(249, 121, epdsim::Colour::kBlack);
  state.registers.y_counter = EPD_ROW_BITS;
  state.registers.data_entry = EPD_ENTRY_X_UP_Y_DOWN;
  state.update_control_set = true;
  state.frames = 123456;
  state.powered_since_ms = 1748779200000;
  std::string problem;
  EXPECT_EQ(epdsim::parse_state(epdsim::state_text(state), problem), state);
  EXPECT_EQ(problem, "");
}

// Every file that is not a whole state this emulator wrote is refused in one line, and the
// run starts on a panel that is new and blank; the run's end writes a good state over it.
TEST_F(StateFileTest, AFileThatIsNotAWholeStateIsRefusedAndThePanelStartsBlank) {
  PanelState bad_rows;
  bad_rows.registers.y_start = 0x3FF;
  const std::string good = epdsim::state_text(PanelState{});
  std::string flipped = good;
  flipped[good.size() / 2] = flipped[good.size() / 2] == '0' ? '1' : '0';
  struct Case {
    const char* what;
    std::string text;
    const char* problem;
  };
  const Case cases[] = {
      {"foreign", "# epd-sim trace 1\n0 setup -> 0\n",
       "its first line is not 'epd-sim panel state 1'"},
      {"empty", "", "its first line is not 'epd-sim panel state 1'"},
      {"newer", "epd-sim panel state 2\n",
       "it is version 2 of the format, and this program reads version 1"},
      {"cut short", good.substr(0, good.size() / 3),
       "damaged: it has no check line at its end (cut short?)"},
      {"flipped", flipped, "damaged: its check does not match its contents"},
      {"out of range", epdsim::state_text(bad_rows),
       "damaged: its registers hold values no command sets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_text(state_, c.text);
    const std::string said =
        run([](epdsim::Panel& panel) { EXPECT_EQ(panel.state(), PanelState{}); }, 0);
    EXPECT_EQ(said, "epd-sim: the panel state " + state_.string() + " is refused (" + c.problem +
                        "); starting on a blank panel\n");
    std::string problem;
    EXPECT_TRUE(epdsim::parse_state(text_of(state_), problem)) << problem;
  }
}

TEST_F(StateFileTest, AFieldOutOfPlaceIsNamedByItsLine) {
  epdfile::RecordWriter w(epdsim::kStateKind, epdsim::kStateVersion);
  w.number("asleep", 1);
  std::string problem;
  EXPECT_FALSE(epdsim::parse_state(w.finish(), problem));
  EXPECT_EQ(problem, "damaged: line 2: 'powered-since-ms' expected");
}

// A power cut: the state is gone, and the panel is new, blank and awake.
TEST_F(StateFileTest, WithoutTheFileThePanelIsNewAndPoweredSinceTheRunBegan) {
  run([](epdsim::Panel&) {
    EPD_HW_Init();
    EPD_WhiteScreen_White();
    EPD_DeepSleep();
  });
  fs::remove(state_);
  run(
      [](epdsim::Panel& panel) {
        PanelState blank;
        blank.powered_since_ms = 7000;
        EXPECT_EQ(panel.state(), blank);
        EXPECT_EQ(epdsim::Board::instance().powered_since_ms(), 7000u);
        EXPECT_FALSE(panel.busy(0));
      },
      7000);
}

// The board's clock is the settings' time of day, run on virtual time.
TEST_F(StateFileTest, TheBoardsClockRunsOnVirtualTime) {
  run(
      [](epdsim::Panel&) {
        EXPECT_EQ(epdsim::Board::instance().time_ms(), 1748779200000u);
        epdsim::Board::instance().delay_ms(60'000);
        EXPECT_EQ(epdsim::Board::instance().time_ms(), 1748779260000u);
      },
      1748779200000);
}

}  // namespace

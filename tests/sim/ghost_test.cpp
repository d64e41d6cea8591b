// Ghosts: what a partial refresh leaves from earlier pictures under each model of the red
// memory, and the synced windows that leave none under either.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "epd/2in13_epd.h"
#include "sim/board.h"
#include "sim/panel.h"

namespace {

using epdsim::PartialModel;

epdsim::Panel& fresh_panel(PartialModel model) {
  epdsim::BoardSettings settings;
  settings.keep_frames = true;
  settings.partial = model;
  epdsim::Board::instance().reset(settings);
  return *epdsim::Board::instance().panel();
}

int ghost_reports(const epdsim::Panel& panel) {
  int n = 0;
  for (const epdsim::Report& r : panel.reports()) {
    n += r.kind == epdsim::ReportKind::kGhosts;
  }
  return n;
}

// Every pixel shows what the black memory holds: black for a 0 bit, white for a 1 bit.
::testing::AssertionResult shows_black_memory(const epdsim::Panel& panel) {
  for (int row = 0; row < EPD_HEIGHT; ++row) {
    for (int column = 0; column < EPD_WIDTH; ++column) {
      const epdsim::Colour meant = epdsim::memory_bit(panel.black_memory(), column, row)
                                       ? epdsim::Colour::kWhite
                                       : epdsim::Colour::kBlack;
      if (panel.shown().at_memory(column, row) != meant) {
        return ::testing::AssertionFailure() << "pixel column " << column << ", row " << row;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

std::string name_of(PartialModel model) {
  return model == PartialModel::kCopy ? "copy" : "keep";
}

TEST(Ghosts, TheDemosClockLeavesNoneUnderCopyAndPilesUpItsDigitsUnderKeep) {
  for (PartialModel model : {PartialModel::kCopy, PartialModel::kKeep}) {
    SCOPED_TRACE(name_of(model));
    const epdsim::Panel& panel = fresh_panel(model);
    testing::internal::CaptureStdout();
    demo_counter_stage();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(panel.frames().size(), 12u);  // the base map and eleven clock values
    // 00:00 lands on a white clock area; from 00:01 on, each value leaves the strokes of
    // the digits before it where the base picture is white.
    EXPECT_EQ(ghost_reports(panel), model == PartialModel::kCopy ? 0 : 10);
    for (std::size_t i = 1; i < panel.frames().size(); ++i) {
      const epdsim::Frame& f = panel.frames()[i];
      if (model == PartialModel::kCopy) {
        EXPECT_FALSE(f.changed.empty()) << "frame " << f.number;  // each value changes a digit
      }
      EXPECT_EQ(f.ghosts.around.empty(), model == PartialModel::kCopy || i == 1)
          << "frame " << f.number;
    }
    if (model == PartialModel::kKeep) {
      // The pile stays within the two windows of the seconds, which alone have changed.
      const epdsim::Box pile = panel.frames().back().ghosts.around.box();
      EXPECT_GE(pile.row_first, 155);
      EXPECT_LE(pile.row_last, 218);
      EXPECT_GT(panel.frames().back().ghosts.around.count(),
                panel.frames()[2].ghosts.around.count());
    }
  }
}

// Windows of one random size at random places, with random pictures: a long run of partial
// refreshes after a white base map.
struct RandomWindows {
  std::mt19937 random{20261220};
  std::vector<std::vector<std::uint8_t>> pictures;
  std::vector<EPD_Window> windows;
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;

  void next() {
    rows = pick(1, 48);
    columns = 8 * pick(1, 6);
    const std::uint32_t count = pick(1, 3);
    pictures.assign(count, std::vector<std::uint8_t>(rows * columns / 8));
    windows.clear();
    for (std::uint32_t i = 0; i < count; ++i) {
      for (std::uint8_t& b : pictures[i]) {
        b = static_cast<std::uint8_t>(pick(0, 255));
      }
      const std::uint32_t x = 8 * pick(0, EPD_ROW_BYTES - columns / 8) + pick(0, 7);
      const std::uint32_t y = pick(0, EPD_HEIGHT - rows);
      windows.push_back({x, y, pictures[i].data()});
    }
  }

 private:
  std::uint32_t pick(std::uint32_t low, std::uint32_t high) {
    return std::uniform_int_distribution<std::uint32_t>(low, high)(random);
  }
};

void lay_white_base_map() {
  std::array<std::uint8_t, EPD_PLANE_BYTES> white;
  white.fill(0xFF);
  EPD_HW_Init();
  EPD_SetRAMValue_BaseMap(white.data(), white.data());
}

TEST(Ghosts, SyncedWindowsShowTheBlackMemoryAtEveryStepUnderBothModels) {
  for (PartialModel model : {PartialModel::kCopy, PartialModel::kKeep}) {
    SCOPED_TRACE(name_of(model));
    const epdsim::Panel& panel = fresh_panel(model);
    lay_white_base_map();
    RandomWindows random;
    for (int step = 0; step < 150; ++step) {
      random.next();
      EPD_Dis_Part_Synced(random.windows.data(), static_cast<std::uint32_t>(random.windows.size()),
                          random.rows, random.columns);
      ASSERT_TRUE(shows_black_memory(panel)) << "step " << step;
    }
    EXPECT_TRUE(panel.reports().empty()) << epdsim::describe(panel.reports().front());
  }
}

TEST(Ghosts, PlainWindowsLeaveGhostsOnlyWhereTheRedMemoryIsKept) {
  for (PartialModel model : {PartialModel::kCopy, PartialModel::kKeep}) {
    SCOPED_TRACE(name_of(model));
    const epdsim::Panel& panel = fresh_panel(model);
    lay_white_base_map();
    RandomWindows random;
    for (int step = 0; step < 30; ++step) {
      random.next();
      EPD_Dis_Part_Windows(random.windows.data(), static_cast<std::uint32_t>(random.windows.size()),
                           random.rows, random.columns);
    }
    EXPECT_EQ(shows_black_memory(panel), model == PartialModel::kCopy);
    EXPECT_EQ(ghost_reports(panel) > 0, model == PartialModel::kKeep);
  }
}

}  // namespace

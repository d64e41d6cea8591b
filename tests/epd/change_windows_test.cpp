// The windows over a picture's changes: every changed byte covered, no byte sent twice, one
// window where splitting saves nothing, several where changes lie apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "epd/change_windows.h"

namespace {

using epd::ByteBox;
using epd::ChangedBytes;

ChangedBytes changed_in(const std::vector<ByteBox>& boxes) {
  ChangedBytes changed{};
  for (const ByteBox& b : boxes) {
    for (int row = b.row_first; row <= b.row_last; ++row) {
      for (int j = b.byte_first; j <= b.byte_last; ++j) {
        changed[static_cast<std::size_t>(row)] |= static_cast<std::uint16_t>(1u << j);
      }
    }
  }
  return changed;
}

std::vector<ByteBox> boxes_of(const epd::Cover& cover) {
  return {cover.boxes.begin(), cover.boxes.begin() + cover.count};
}

struct Case {
  const char* name;
  std::vector<ByteBox> changes;
  std::vector<ByteBox> windows;
};

const Case kCases[] = {
    {"nothing", {}, {}},
    {"one byte", {{7, 7, 3, 3}}, {{7, 7, 3, 3}}},
    // Two digits a few rows apart: a second window's 14 transfers of addressing cost more
    // than the four rows between them.
    {"close in rows", {{10, 20, 4, 5}, {25, 35, 4, 5}}, {{10, 35, 4, 5}}},
    {"apart in rows", {{10, 20, 4, 5}, {200, 210, 4, 5}}, {{10, 20, 4, 5}, {200, 210, 4, 5}}},
    {"apart in byte columns", {{0, 99, 0, 0}, {0, 99, 15, 15}}, {{0, 99, 0, 0}, {0, 99, 15, 15}}},
    // A clock and a counter, and a flag in the corner: three windows.
    {"a dashboard",
     {{40, 120, 2, 5}, {40, 100, 11, 13}, {230, 245, 14, 15}},
     {{40, 120, 2, 5}, {40, 100, 11, 13}, {230, 245, 14, 15}}},
    // An L: the long leg and the foot apart, though no row or column between them is clear.
    {"an L", {{0, 200, 0, 1}, {190, 200, 2, 15}}, {{0, 189, 0, 1}, {190, 200, 0, 15}}},
};

class CoverTest : public testing::TestWithParam<Case> {};

TEST_P(CoverTest, WindowsAreTheCheapestSplitsOfTheChanges) {
  EXPECT_EQ(boxes_of(epd::cover_changes(changed_in(GetParam().changes), EPD_MAX_WINDOWS)),
            GetParam().windows);
}

INSTANTIATE_TEST_SUITE_P(Changes, CoverTest, testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.name;
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
});

// Scattered changes, many more than the windows there may be: every changed byte lies in
// exactly one window, and the windows together never cost more than one around them all.
TEST(Cover, ScatteredChangesAreCoveredOnceWithinTheLimit) {
  std::mt19937 random(19);
  for (int round = 0; round < 200; ++round) {
    ChangedBytes changed{};
    const int spots = 1 + static_cast<int>(random() % 30);
    for (int s = 0; s < spots; ++s) {
      changed[random() % EPD_HEIGHT] |=
          static_cast<std::uint16_t>(1u << (random() % EPD_ROW_BYTES));
    }
    const int most = 1 + static_cast<int>(random() % EPD_MAX_WINDOWS);
    const epd::Cover cover = epd::cover_changes(changed, most);
    ASSERT_GE(cover.count, 1);
    ASSERT_LE(cover.count, most);
    long cost = 0;
    for (int row = 0; row < EPD_HEIGHT; ++row) {
      for (int j = 0; j < EPD_ROW_BYTES; ++j) {
        int covering = 0;
        for (const ByteBox& b : boxes_of(cover)) {
          covering +=
              row >= b.row_first && row <= b.row_last && j >= b.byte_first && j <= b.byte_last;
        }
        ASSERT_LE(covering, 1) << "round " << round << ", row " << row << ", byte " << j;
        if (changed[static_cast<std::size_t>(row)] >> j & 1) {
          ASSERT_EQ(covering, 1) << "round " << round << ", row " << row << ", byte " << j;
        }
      }
    }
    for (const ByteBox& b : boxes_of(cover)) {
      cost += epd::window_cost(b);
    }
    EXPECT_LE(cost, epd::window_cost(epd::cover_changes(changed, 1).boxes[0]));
  }
}

}  // namespace

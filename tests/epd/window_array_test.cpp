// The array of windows: one reset pulse and one partial refresh for them all, each window's
// rows from its own y_start, a single window sent exactly as EPD_Dis_Part sends it, and the
// synced form that writes the windows into the red memory after the refresh.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "epd/2in13_epd.h"
#include "tests/support/panel_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class WindowArrayTest : public ::testing::Test {
 protected:
  void SetUp() override { epdtest::reset_board(); }
};

TEST_F(WindowArrayTest, OneWindowIsWhatEPD_Dis_PartSends) {
  // 32 rows of 64 columns take 32 * 64 / 8 = 256 bytes, and counting up from 3 makes each of them
  // different.
  std::array<std::uint8_t, 256> picture;
  std::iota(picture.begin(), picture.end(), 3);
  EPD_Dis_Part(40, 188, picture.data(), 32, 64);
  // The tokens are copied here because the reset below starts the recording afresh for the second
  // call.
  const auto single = epdtest::tokens(epdtest::events());
  epdtest::reset_board();
  const EPD_Window window = {40, 188, picture.data()};
  EPD_Dis_Part_Windows(&window, 1, 32, 64);
  EXPECT_EQ(epdtest::tokens(epdtest::events()), single);
}

TEST_F(WindowArrayTest, WindowsShareOneResetAndOneRefresh) {
  const std::array<std::uint8_t, 2> left = {0x0F, 0xF0};
  const std::array<std::uint8_t, 2> right = {0x3C, 0xC3};
  // Two rows of 8 columns are two picture bytes per window. For x 16 the byte column is 0x0F - 16
  // / 8 = 0x0D. For y 300 the window's low byte is 249 - 300 = -51, kept as 0xCD, its high byte is
  // 0xF9 - 1 = 0xF8, and the start row is 0x2C + 256 = 300.
  const EPD_Window windows[] = {{0, 10, left.data()}, {16, 300, right.data()}};
  EPD_Dis_Part_Windows(windows, 2, 2, 8);
  EXPECT_EQ(epdtest::tokens(epdtest::events()),
            epdtest::split("rst0 xms10 rst1 xms10 C3C D80 "
                           "C44 D0F D0F C45 DEF DF9 DEE DF9 C4E D0F C4F D0A D00 C24 D0F DF0 "
                           "C44 D0D D0D C45 DCD DF8 DCC DF8 C4E D0D C4F D2C D01 C24 D3C DC3 "
                           "C22 DFF C20 busy"));
}

TEST_F(WindowArrayTest, SyncedWindowsGoIntoTheRedMemoryTooAfterTheRefresh) {
  const std::array<std::uint8_t, 2> left = {0x0F, 0xF0};
  const std::array<std::uint8_t, 2> right = {0x3C, 0xC3};
  const EPD_Window windows[] = {{0, 10, left.data()}, {16, 300, right.data()}};
  // Same windows as in the test above. The second pass sends each window's addressing again before
  // its 0x26, with no further reset pulse or refresh.
  EPD_Dis_Part_Synced(windows, 2, 2, 8);
  EXPECT_EQ(epdtest::tokens(epdtest::events()),
            epdtest::split("rst0 xms10 rst1 xms10 C3C D80 "
                           "C44 D0F D0F C45 DEF DF9 DEE DF9 C4E D0F C4F D0A D00 C24 D0F DF0 "
                           "C44 D0D D0D C45 DCD DF8 DCC DF8 C4E D0D C4F D2C D01 C24 D3C DC3 "
                           "C22 DFF C20 busy "
                           "C44 D0F D0F C45 DEF DF9 DEE DF9 C4E D0F C4F D0A D00 C26 D0F DF0 "
                           "C44 D0D D0D C45 DCD DF8 DCC DF8 C4E D0D C4F D2C D01 C26 D3C DC3"));
}

TEST_F(WindowArrayTest, NoWindowsIsOnlyTheRefresh) {
  // With a count of 0 the null array is accepted and the 32 and 64 reach no byte sent, but the
  // panel is still reset and refreshed.
  EPD_Dis_Part_Windows(nullptr, 0, 32, 64);
  EXPECT_EQ(epdtest::tokens(epdtest::events()),
            epdtest::split("rst0 xms10 rst1 xms10 C3C D80 C22 DFF C20 busy"));
}

}  // namespace

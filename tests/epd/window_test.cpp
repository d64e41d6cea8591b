// Partial windows: addressing bytes, picture bytes, the single reset pulse and refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <numeric>
#include <string>
#include <vector>

#include "epd/2in13_epd.h"
#include "tests/support/panel_stream.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using epdtest::Command;

// A picture whose bytes differ from each other's and from every addressing byte's pattern.
std::array<std::uint8_t, 4000> numbered_picture(std::uint8_t seed) {
  // 4000 bytes are 250 rows of 128 columns, so one picture fills the whole panel and smaller
  // windows use its first bytes. The values wrap at 256: with seed 7, byte 248 is 255 and byte 249
  // is 0.
  std::array<std::uint8_t, 4000> p;
  std::iota(p.begin(), p.end(), seed);
  return p;
}

struct Addressing {
  // Byte columns count down from 0x0F: x 40 with 64 columns starts at 0x0F - 40 / 8 = 0x0A and
  // ends at 0x0A - 8 + 1 = 0x03.
  Bytes x_window;  // 0x44
  // Rows are mirrored from 249, low byte before high byte: y 188 with 32 rows runs from 249 - 188
  // = 0x3D down to 0x3D - 31 = 0x1E.
  Bytes y_window;  // 0x45
  Bytes x_start;   // 0x4E
  // Not mirrored, unlike the window: row 188 is sent as 0xBC, 0x00.
  Bytes y_start;   // 0x4F
};

// The five commands of one window, checked against its addressing and its picture.
void expect_window(const std::vector<Command>& commands, std::size_t at, const Addressing& a,
                   const std::uint8_t* picture, std::size_t count) {
  // Keeps the indexing below in range. A failed ASSERT leaves only this helper, so the calling
  // test goes on.
  ASSERT_GE(commands.size(), at + 5);
  EXPECT_EQ(commands[at].command, 0x44);
  EXPECT_EQ(commands[at].data, a.x_window);
  EXPECT_EQ(commands[at + 1].command, 0x45);
  EXPECT_EQ(commands[at + 1].data, a.y_window);
  EXPECT_EQ(commands[at + 2].command, 0x4E);
  EXPECT_EQ(commands[at + 2].data, a.x_start);
  EXPECT_EQ(commands[at + 3].command, 0x4F);
  EXPECT_EQ(commands[at + 3].data, a.y_start);
  EXPECT_EQ(commands[at + 4].command, 0x24);
  // Comparing whole vectors checks the length too, so one byte too many or too few fails.
  EXPECT_EQ(commands[at + 4].data, Bytes(picture, picture + count));
}

// Reset pulse, border, windows, one partial refresh and no other busy wait.
void expect_frame_of_windows(const std::vector<std::string>& tokens, std::size_t windows) {
  const std::vector<std::string> head = epdtest::split("rst0 xms10 rst1 xms10 C3C D80");
  // Six tokens of head and four of tail must fit without overlapping; the literal 6 and 4 below
  // have to follow the two strings if those change.
  ASSERT_GE(tokens.size(), head.size() + 4);
  EXPECT_EQ(std::vector<std::string>(tokens.begin(), tokens.begin() + 6), head);
  const std::vector<std::string> tail = epdtest::split("C22 DFF C20 busy");
  EXPECT_EQ(std::vector<std::string>(tokens.end() - 4, tokens.end()), tail);
  // The tail already ends in the one busy wait, so a count of 1 rules out a wait between the
  // windows.
  EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "busy"), 1);
  EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "rst0"), 1);
  EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "C26"), 0);
  // Commands carry a C and data bytes a D, so a picture byte of 0x45 is not counted. The cast
  // matches the signed result of std::count.
  EXPECT_EQ(std::count(tokens.begin(), tokens.end(), "C45"), static_cast<long>(windows));
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { epdtest::reset_board(); }
};

// The case table keeps raw pointers into these arrays, so they have to live as long as the table
// does.
const std::array<std::uint8_t, 4000> kNumbered = numbered_picture(7);
const std::array<std::uint8_t, 4000> kAllBlack{};

struct SingleWindowCase {
  const char* name;
  std::uint32_t x_start, y_start, rows, columns;
  const std::uint8_t* picture;  // sent unchanged, its first rows * columns / 8 bytes
  Addressing addressing;
};

// x 47 expects the bytes of x 40, as 47 / 8 and 40 / 8 are both 5. At y 300 the high byte of the
// window drops by 300 / 256 = 1 to 0xF8, while the low byte wraps: 249 - 300 = -51 is 0xCD, and
// seven rows on it is 0xC6.
const SingleWindowCase kSingleWindows[] = {
    {"clock digit",
     40,
     188,
     32,
     64,
     kNumbered.data(),
     {{0x0A, 0x03}, {0x3D, 0xF9, 0x1E, 0xF9}, {0x0A}, {0xBC, 0x00}}},
    {"all-black clock digit",
     40,
     188,
     32,
     64,
     kAllBlack.data(),
     {{0x0A, 0x03}, {0x3D, 0xF9, 0x1E, 0xF9}, {0x0A}, {0xBC, 0x00}}},
    {"low bits of x ignored",
     47,
     188,
     32,
     64,
     kNumbered.data(),
     {{0x0A, 0x03}, {0x3D, 0xF9, 0x1E, 0xF9}, {0x0A}, {0xBC, 0x00}}},
    {"whole panel",
     0,
     0,
     250,
     128,
     kNumbered.data(),
     {{0x0F, 0x00}, {0xF9, 0xF9, 0x00, 0xF9}, {0x0F}, {0x00, 0x00}}},
    {"row above 255",
     8,
     300,
     8,
     16,
     kNumbered.data(),
     {{0x0E, 0x0D}, {0xCD, 0xF8, 0xC6, 0xF8}, {0x0E}, {0x2C, 0x01}}},
};

TEST_F(WindowTest, OneWindowSendsItsAddressingAndPicture) {
  for (const SingleWindowCase& c : kSingleWindows) {
    SCOPED_TRACE(c.name);
    // SetUp runs once for the whole test, so each case has to clear the events of the one before.
    epdtest::reset_board();
    EPD_Dis_Part(c.x_start, c.y_start, c.picture, c.rows, c.columns);
    const auto commands = epdtest::commands(epdtest::events());
    // One border command, five for the window, then 0x22 and 0x20.
    ASSERT_EQ(commands.size(), 8u);
    EXPECT_EQ(commands[0].command, 0x3C);
    expect_window(commands, 1, c.addressing, c.picture, c.rows * c.columns / 8);
    expect_frame_of_windows(epdtest::tokens(epdtest::events()), 1);
    EXPECT_TRUE(epdtest::framing_faults(epdtest::events()).empty());
  }
}

struct ClockWindow {
  // One value is enough, because the five windows share x 40 and their size. y_start 188 is
  // expected as row 187, 0xBB, which puts the window's first row at 249 - 187 = 62, 0x3E.
  std::uint32_t y_start;
  Addressing addressing;
};

// The five windows of one clock value: each sends its rows from one above y_start.
const ClockWindow kClockWindows[] = {
    {188, {{0x0A, 0x03}, {0x3E, 0xF9, 0x1E, 0xF9}, {0x0A}, {0xBB, 0x00}}},
    {156, {{0x0A, 0x03}, {0x5E, 0xF9, 0x3E, 0xF9}, {0x0A}, {0x9B, 0x00}}},
    {114, {{0x0A, 0x03}, {0x88, 0xF9, 0x68, 0xF9}, {0x0A}, {0x71, 0x00}}},
    {74, {{0x0A, 0x03}, {0xB0, 0xF9, 0x90, 0xF9}, {0x0A}, {0x49, 0x00}}},
    {42, {{0x0A, 0x03}, {0xD0, 0xF9, 0xB0, 0xF9}, {0x0A}, {0x29, 0x00}}},
};

TEST_F(WindowTest, FiveWindowsShareOneResetAndOneRefresh) {
  std::array<std::array<std::uint8_t, 4000>, 5> pictures;
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // The seeds 0, 50, 100, 150 and 200 give the pictures different bytes at each index, so a
    // picture sent to the wrong window is noticed.
    pictures[i] = numbered_picture(static_cast<std::uint8_t>(50 * i));
  }
  EPD_Dis_Part_myself(40, 188, pictures[0].data(), 40, 156, pictures[1].data(), 40, 114,
                      pictures[2].data(), 40, 74, pictures[3].data(), 40, 42, pictures[4].data(),
                      32, 64);
  const auto commands = epdtest::commands(epdtest::events());
  ASSERT_EQ(commands.size(), 1u + 5 * 5 + 2);
  EXPECT_EQ(commands[0].command, 0x3C);
  EXPECT_EQ(commands[0].data, Bytes{0x80});
  for (std::size_t w = 0; w < 5; ++w) {
    SCOPED_TRACE("window " + std::to_string(w + 1));
    // Index 0 is the border command, so window w starts at 1 + 5 * w.
    expect_window(commands, 1 + 5 * w, kClockWindows[w].addressing, pictures[w].data(), 256);
  }
  expect_frame_of_windows(epdtest::tokens(epdtest::events()), 5);

  std::size_t transfers = 0;
  for (const auto& e : epdtest::events()) {
    transfers += e.call == epdsim::Call::kSpi;
  }
  // Each byte is a transfer of its own: 28 commands, one data byte each for 0x3C and 0x22, and
  // five windows of 2 + 4 + 1 + 2 + 256 = 265 data bytes, so 28 + 2 + 1325 = 1355.
  EXPECT_EQ(transfers, 1355u);
}

TEST_F(WindowTest, FiveWindowsDecideTheHighRowByteOnYStart) {
  const auto picture = numbered_picture(0);
  // y_start 300 starts at row 299; y_start 0 wraps to row 0xFFFFFFFF but, being below 256,
  // gets no high byte.
  EPD_Dis_Part_myself(0, 300, picture.data(), 0, 0, picture.data(), 0, 1, picture.data(), 0, 2,
                      picture.data(), 0, 3, picture.data(), 1, 8);
  const auto commands = epdtest::commands(epdtest::events());
  const Bytes expected_y_start[] = {
      {0x2B, 0x01}, {0xFF, 0x00}, {0x00, 0x00}, {0x01, 0x00}, {0x02, 0x00}};
  // With one row the two ends are neighbours. For y_start 300 the first is 249 - 299 = -50, kept
  // as 0xCE; for y_start 0 the wrapped row counts as -1 and gives 249 + 1 = 0xFA.
  const Bytes expected_y_window[] = {{0xCE, 0xF8, 0xCD, 0xF8},
                                     {0xFA, 0xF9, 0xF9, 0xF9},
                                     {0xF9, 0xF9, 0xF8, 0xF9},
                                     {0xF8, 0xF9, 0xF7, 0xF9},
                                     {0xF7, 0xF9, 0xF6, 0xF9}};
  for (std::size_t w = 0; w < 5; ++w) {
    SCOPED_TRACE("window " + std::to_string(w + 1));
    // Within a window's five commands, offset 1 is 0x45 and offset 3 is 0x4F.
    EXPECT_EQ(commands[1 + 5 * w + 1].data, expected_y_window[w]);
    EXPECT_EQ(commands[1 + 5 * w + 3].data, expected_y_start[w]);
  }
}

}  // namespace

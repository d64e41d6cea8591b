// Where the driver's transfers land: the full-frame transfers after each initialisation and
// the partial windows of the counter stage, seen in the landscape view.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "epd/2in13_epd.h"
#include "panel/facts.h"
#include "sim/board.h"
#include "sim/panel.h"

namespace {

using epdsim::Colour;
using epdsim::Picture;

using Plane = std::array<std::uint8_t, EPD_PLANE_BYTES>;

Plane white_plane() {
  Plane p;
  p.fill(0xFF);
  return p;
}

// Clears the bit of plane column `column`, plane row `row` (a 0 bit marks the pixel).
void mark(Plane& plane, int column, int row) {
  plane[static_cast<std::size_t>(row * 16 + column / 8)] &=
      static_cast<std::uint8_t>(~(0x80 >> (column % 8)));
}

struct Pixel {
  int column;  // picture (plane) column
  int row;
};

class Placement : public ::testing::Test {
 protected:
  void SetUp() override {
    epdsim::BoardSettings settings;
    epdsim::Board::instance().reset(settings);
    EPD_GPIO_Init();
  }
  void TearDown() override { epdsim::Board::instance().reset({}); }

  epdsim::Panel& panel() { return *epdsim::Board::instance().panel(); }
  void expect_clean() {
    for (const epdsim::Report& r : panel().reports()) {
      ADD_FAILURE() << epdsim::describe(r);
    }
  }
};

// After the full or fast initialisation an aligned picture row r, column c shows at
// landscape (r, c): picture rows run left to right, columns top to bottom.
TEST_F(Placement, AlignedPicturesReadUprightAfterTheFullAndTheFastInitialisation) {
  const std::vector<Pixel> black = {{0, 0}, {121, 249}, {5, 100}, {70, 3}, {121, 0}};
  const std::vector<Pixel> red = {{0, 249}, {60, 125}};
  Plane black_plane = white_plane();
  Plane red_plane = white_plane();
  Picture expected;
  for (const Pixel& p : black) {
    mark(black_plane, p.column, p.row);
    expected.set(p.row, p.column, Colour::kBlack);
  }
  for (const Pixel& p : red) {
    mark(red_plane, p.column, p.row);
    expected.set(p.row, p.column, Colour::kRed);
  }
  for (bool fast : {false, true}) {
    SCOPED_TRACE(fast ? "fast" : "full");
    if (fast) {
      EPD_HW_Init_Fast();
      EPD_WhiteScreen_ALL_Fast(black_plane.data(), red_plane.data());
    } else {
      EPD_HW_Init();
      EPD_WhiteScreen_ALL(black_plane.data(), red_plane.data());
    }
    EXPECT_EQ(panel().shown(), expected);
    // Picture column c sits on memory column 121 - c; the six fill bits on columns 122-127.
    for (const Pixel& p : black) {
      EXPECT_FALSE(epdsim::memory_bit(panel().black_memory(), 121 - p.column, p.row));
    }
    for (int column = 122; column < 128; ++column) {
      EXPECT_TRUE(epdsim::memory_bit(panel().black_memory(), column, 17));
      EXPECT_FALSE(epdsim::memory_bit(panel().red_memory(), column, 17));
    }
    EPD_DeepSleep();
  }
  expect_clean();
}

// After the drawing initialisation, the drawing page's logical (x, y) sits in plane column
// 121 - y, plane row 249 - x, and shows at landscape (x, y).
TEST_F(Placement, TheDrawingPageShowsAsLaidOutAfterTheDrawingInitialisation) {
  struct Point {
    int x, y;
    Colour colour;
  };
  const Point points[] = {{0, 0, Colour::kBlack},  {249, 121, Colour::kBlack},
                          {2, 0, Colour::kBlack},  {249, 0, Colour::kRed},
                          {100, 60, Colour::kRed}, {0, 121, Colour::kBlack}};
  Plane black_plane = white_plane();
  Plane red_plane = white_plane();
  Picture expected;
  for (const Point& p : points) {
    mark(p.colour == Colour::kRed ? red_plane : black_plane, 121 - p.y, 249 - p.x);
    expected.set(p.x, p.y, p.colour);
  }
  ASSERT_EQ(black_plane[3967], 0xBF);  // logical (2, 0): byte 3967
  EPD_HW_Init_GUI();
  EPD_Display(black_plane.data(), red_plane.data());
  EXPECT_EQ(panel().shown(), expected);
  // Plane byte j of plane row r lands in byte column j of memory row 249 - r, unreversed.
  EXPECT_EQ(panel().black_memory()[2 * 16 + 15], 0xBF);
  expect_clean();
}

constexpr std::uint32_t kWindowStarts[] = {188, 156, 114, 74, 42};

void show_clock(const std::uint8_t* glyph) {
  EPD_Dis_Part_myself(40, kWindowStarts[0], glyph, 40, kWindowStarts[1], glyph, 40,
                      kWindowStarts[2], glyph, 40, kWindowStarts[3], glyph, 40, kWindowStarts[4],
                      glyph, 32, 64);
}

// The clock's five windows fill picture rows 41-72, 73-104, 113-144, 155-186 and 187-218,
// columns 34-97, and red around them survives the partial refreshes.
TEST_F(Placement, TheCounterWindowsLandOnTheClockAreaOfTheBaseMap) {
  Plane red_plane = white_plane();
  mark(red_plane, 10, 10);
  mark(red_plane, 60, 108);  // between the minutes and the colon
  const Plane white = white_plane();
  EPD_HW_Init();
  EPD_SetRAMValue_BaseMap(white.data(), red_plane.data());

  Picture expected;
  expected.set(10, 10, Colour::kRed);
  expected.set(108, 60, Colour::kRed);
  const int filled[][2] = {{41, 72}, {73, 104}, {113, 144}, {155, 186}, {187, 218}};
  for (const auto& rows : filled) {
    for (int row = rows[0]; row <= rows[1]; ++row) {
      for (int column = 34; column <= 97; ++column) {
        expected.set(row, column, Colour::kBlack);
      }
    }
  }
  std::array<std::uint8_t, 256> ink;
  ink.fill(0x00);
  show_clock(ink.data());
  EXPECT_EQ(panel().shown(), expected);

  // And back: the windows turn white again, the red is still there.
  std::array<std::uint8_t, 256> paper;
  paper.fill(0xFF);
  show_clock(paper.data());
  Picture base;
  base.set(10, 10, Colour::kRed);
  base.set(108, 60, Colour::kRed);
  EXPECT_EQ(panel().shown(), base);
  expect_clean();
}

TEST_F(Placement, GlyphRowsRunAlongPictureRowsAndGlyphColumnsDownPictureColumns) {
  struct GlyphPixel {
    int row, column;
  };
  const Plane white = white_plane();
  for (const GlyphPixel g : {GlyphPixel{0, 0}, GlyphPixel{31, 63}, GlyphPixel{7, 9}}) {
    SCOPED_TRACE(testing::Message() << "glyph row " << g.row << " column " << g.column);
    EPD_HW_Init();
    EPD_SetRAMValue_BaseMap(white.data(), white.data());
    std::array<std::uint8_t, 256> glyph;
    glyph.fill(0xFF);
    glyph[static_cast<std::size_t>(g.row * 8 + g.column / 8)] =
        static_cast<std::uint8_t>(~(0x80 >> (g.column % 8)));
    show_clock(glyph.data());
    Picture expected;
    for (std::uint32_t y_start : kWindowStarts) {
      expected.set(static_cast<int>(y_start) - 1 + g.row, 34 + g.column, Colour::kBlack);
    }
    EXPECT_EQ(panel().shown(), expected);
  }
  expect_clean();
}

// The single-window operation over the whole panel: its Y window (rows 505 to 256) lies
// beyond the memory, yet the 250 rows it sends land on rows 0 to 249, byte j of a row in
// byte column 15 - j, laid down in the scan direction.
TEST_F(Placement, ASingleWindowOverTheWholePanelFillsTheMemory) {
  const Plane white = white_plane();
  EPD_HW_Init();
  EPD_SetRAMValue_BaseMap(white.data(), white.data());
  Plane window = white_plane();
  for (int row = 0; row < 250; ++row) {
    mark(window, row % 128, row);  // window column row % 128 of each row
  }
  EPD_Dis_Part(0, 0, window.data(), 250, 128);
  for (int row = 0; row < 250; ++row) {
    for (int column = 0; column < 128; ++column) {
      ASSERT_EQ(epdsim::memory_bit(panel().black_memory(), column, row), column != 127 - row % 128)
          << "column " << column << ", row " << row;
    }
  }
  EXPECT_EQ(panel().registers().y_start, 505);
  EXPECT_EQ(panel().registers().y_end, 256);
  expect_clean();
}

}  // namespace

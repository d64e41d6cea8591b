// The demo's pictures keep the panel's rules, and the clock glyphs read upright.
#include <gtest/gtest.h>

#include "demo/pictures/pictures.h"

namespace {

constexpr int kRows = 250;
constexpr int kColumns = 122;
constexpr int kRowBytes = 16;

bool marked(const unsigned char* plane, int row, int column) {
  return (plane[row * kRowBytes + column / 8] & (0x80 >> (column % 8))) == 0;
}

int count_marked(const unsigned char* plane) {
  int count = 0;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      count += marked(plane, r, c);
    }
  }
  return count;
}

struct Pair {
  const char* name;
  const unsigned char* black;
  const unsigned char* red;
};

void PrintTo(const Pair& p, std::ostream* os) {
  *os << p.name;
}

class PictureTest : public testing::TestWithParam<Pair> {};

TEST_P(PictureTest, NoPixelIsBlackAndRedAtOnce) {
  const Pair p = GetParam();
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kColumns; ++c) {
      ASSERT_FALSE(marked(p.black, r, c) && marked(p.red, r, c)) << "row " << r << ", column " << c;
    }
  }
}

TEST_P(PictureTest, PaddingBitsAreSet) {
  const Pair p = GetParam();
  for (int r = 0; r < kRows; ++r) {
    EXPECT_EQ(p.black[r * kRowBytes + 15] & 0x3F, 0x3F) << "black row " << r;
    EXPECT_EQ(p.red[r * kRowBytes + 15] & 0x3F, 0x3F) << "red row " << r;
  }
}

TEST_P(PictureTest, UsesAllThreeColours) {
  const Pair p = GetParam();
  const int black = count_marked(p.black);
  const int red = count_marked(p.red);
  EXPECT_GT(black, 300);
  EXPECT_GT(red, 300);
  EXPECT_GT(kRows * kColumns - black - red, 3000);
}

INSTANTIATE_TEST_SUITE_P(EveryPicture, PictureTest,
                         testing::Values(Pair{"test_card", gImage_0, gImage_1},
                                         Pair{"lighthouse", gImage_2, gImage_3},
                                         Pair{"counter_base", gImage_basemap0, gImage_basemap1}),
                         [](const testing::TestParamInfo<Pair>& info) { return info.param.name; });

// ---- Base map ------------------------------------------------------------------------------

constexpr int kClockFirstRow = 41;
constexpr int kClockLastRow = 218;
constexpr int kClockFirstColumn = 34;
constexpr int kClockLastColumn = 97;

TEST(BaseMap, ClockAreaIsWhiteInBothPlanes) {
  for (int r = kClockFirstRow; r <= kClockLastRow; ++r) {
    for (int c = kClockFirstColumn; c <= kClockLastColumn; ++c) {
      ASSERT_FALSE(marked(gImage_basemap0, r, c)) << "black at row " << r << ", column " << c;
      ASSERT_FALSE(marked(gImage_basemap1, r, c)) << "red at row " << r << ", column " << c;
    }
  }
}

TEST(BaseMap, BlackFrameSurroundsTheClockArea) {
  // Two pixels wide, a few pixels out from the clock area on every side.
  for (int r = kClockFirstRow; r <= kClockLastRow; ++r) {
    for (int c : {29, 30, 101, 102}) {
      EXPECT_TRUE(marked(gImage_basemap0, r, c)) << "row " << r << ", column " << c;
    }
  }
  for (int c = kClockFirstColumn; c <= kClockLastColumn; ++c) {
    for (int r : {35, 36, 223, 224}) {
      EXPECT_TRUE(marked(gImage_basemap0, r, c)) << "row " << r << ", column " << c;
    }
  }
}

// ---- Glyphs --------------------------------------------------------------------------------

constexpr int kGlyphRows = 32;     // along the panel's 250-row axis: landscape x
constexpr int kGlyphColumns = 64;  // along its 122-pixel axis: landscape y, top first

const unsigned char* digit(int n) {
  return Num + n * 256;
}

bool ink(const unsigned char* glyph, int i, int p) {
  return (glyph[i * 8 + p / 8] & (0x80 >> (p % 8))) == 0;
}

// The ink's extent and count along each axis.
struct Ink {
  int first_row = kGlyphRows, last_row = -1;
  int first_column = kGlyphColumns, last_column = -1;
  int rows_with_ink[kGlyphRows] = {};
  int columns_with_ink[kGlyphColumns] = {};
};

Ink ink_of(const unsigned char* glyph) {
  Ink out;
  for (int i = 0; i < kGlyphRows; ++i) {
    for (int p = 0; p < kGlyphColumns; ++p) {
      if (ink(glyph, i, p)) {
        out.first_row = std::min(out.first_row, i);
        out.last_row = std::max(out.last_row, i);
        out.first_column = std::min(out.first_column, p);
        out.last_column = std::max(out.last_column, p);
        ++out.rows_with_ink[i];
        ++out.columns_with_ink[p];
      }
    }
  }
  return out;
}

// How many separate runs of inked positions there are along an axis.
int runs(const int* counts, int size) {
  int n = 0;
  for (int k = 0; k < size; ++k) {
    n += counts[k] > 0 && (k == 0 || counts[k - 1] == 0);
  }
  return n;
}

TEST(Glyphs, EveryDigitIsTallInkWithinItsGlyph) {
  for (int n = 0; n < 10; ++n) {
    const Ink g = ink_of(digit(n));
    // A margin on every side keeps neighbouring windows apart.
    EXPECT_GE(g.first_row, 1) << n;
    EXPECT_LE(g.last_row, kGlyphRows - 2) << n;
    EXPECT_GE(g.first_column, 2) << n;
    EXPECT_LE(g.last_column, kGlyphColumns - 3) << n;
    // Upright digits are tall: long along the glyph columns, short along the rows.
    EXPECT_GE(g.last_column - g.first_column, 45) << n;
    EXPECT_LE(g.last_row - g.first_row, 30) << n;
    for (int m = 0; m < n; ++m) {
      EXPECT_FALSE(std::equal(digit(n), digit(n) + 256, digit(m))) << n << " and " << m;
    }
  }
}

TEST(Glyphs, OneIsNarrowerThanZeroAcrossTheRows) {
  const Ink one = ink_of(digit(1));
  const Ink zero = ink_of(digit(0));
  EXPECT_LT(one.last_row - one.first_row, zero.last_row - zero.first_row);
}

TEST(Glyphs, SevenHasItsBarAtTheTopAndItsStemToTheLeft) {
  const Ink seven = ink_of(digit(7));
  // Glyph column 0 is the top: the bar is wide there, the stem narrow at the bottom.
  EXPECT_GE(seven.columns_with_ink[seven.first_column + 2], 18);
  EXPECT_LE(seven.columns_with_ink[seven.last_column - 2], 10);
  // Glyph row 0 is the left: the stem's foot lies left of the bar's right end.
  int foot = 0;
  int bar_end = 0;
  for (int i = 0; i < kGlyphRows; ++i) {
    if (ink(digit(7), i, seven.last_column - 2)) {
      foot = i;
    }
    if (ink(digit(7), i, seven.first_column + 2)) {
      bar_end = i;
    }
  }
  EXPECT_LT(foot, bar_end - 6);
}

TEST(Glyphs, ColonDotsLieOneAboveTheOther) {
  const Ink colon = ink_of(gImage_numdot);
  EXPECT_EQ(runs(colon.columns_with_ink, kGlyphColumns), 2);
  EXPECT_EQ(runs(colon.rows_with_ink, kGlyphRows), 1);
  // Centred on the figures' middle, so the dots sit level with the digits.
  const Ink zero = ink_of(digit(0));
  const int colon_middle = (colon.first_column + colon.last_column) / 2;
  const int digit_middle = (zero.first_column + zero.last_column) / 2;
  EXPECT_NEAR(colon_middle, digit_middle, 2);
}

}  // namespace

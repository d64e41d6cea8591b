/*
 * Draws dots, lines, rectangles and circles on a canvas 250 pixels wide and 122 high, then reads
 * both planes back as pixel sets and compares them with sets worked out by hand. Shape positions
 * count from 1 while the expected pixels count from 0, so position (3, 1) with size 1 is pixel (2,
 * 0). Longer shapes are expected as lists of positions, which DotPixels turns into the pixels of
 * their dots. Drawing adds to what is already on the canvas, so a loop clears it before each case,
 * and a test that does not clear relies on the fixture to start blank.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/epd_gui.h"
#include "tests/gui/canvas_support.h"

namespace gui_test {
namespace {

using PointTest = DemoCanvasTest;
using LineTest = DemoCanvasTest;
using RectangleTest = DemoCanvasTest;
using CircleTest = DemoCanvasTest;

// On each axis a centred dot of size s at position p covers pixels p - s to p + s - 2, and one
// grown from the corner covers p - 1 to p + s - 2. At position 10, size 4 gives 6 to 12 and 9 to
// 12. Size 0 makes both ranges empty.
TEST_F(PointTest, DotsCountFromOneAndClipAtTheEdges) {
  struct Case {
    uint16_t x, y;
    uint32_t size;
    int32_t style;
    PixelSet black;
  };
  // The position is tested before the square is clipped. A size 3 dot at x = 250 keeps columns 247
  // to 249, while at 251 nothing is drawn, although its square would reach back to column 248.
  const Case cases[] = {
      {3, 1, 1, GUI_DOT_CENTRED, {{2, 0}}},
      {1, 1, 1, GUI_DOT_FROM_CORNER, {{0, 0}}},
      {0, 5, 1, GUI_DOT_CENTRED, {}},      // column -1
      {5, 0, 1, GUI_DOT_FROM_CORNER, {}},  // row -1
      {10, 10, 2, GUI_DOT_CENTRED, Rect(8, 8, 10, 10)},
      {10, 10, 2, GUI_DOT_FROM_CORNER, Rect(9, 9, 10, 10)},
      {10, 10, 4, GUI_DOT_CENTRED, Rect(6, 6, 12, 12)},
      {10, 10, 4, 7, Rect(9, 9, 12, 12)},  // every style but the centred one grows from the corner
      {250, 10, 3, GUI_DOT_CENTRED, Rect(247, 7, 249, 11)},
      {251, 10, 3, GUI_DOT_CENTRED, {}},  // the position itself is past the edge: dropped whole
      {100, 122, 3, GUI_DOT_CENTRED, Rect(97, 119, 101, 121)},
      {100, 123, 1, GUI_DOT_CENTRED, {}},
      // The left and top of the square wrap and are dropped.
      {1, 1, 3, GUI_DOT_CENTRED, Rect(0, 0, 2, 2)},
      {249, 121, 4, GUI_DOT_FROM_CORNER, Rect(248, 120, 249, 121)},
      {65535, 10, 1, GUI_DOT_CENTRED, {}},
      {10, 10, 0, GUI_DOT_CENTRED, {}},  // centred dot of size 0
      {10, 10, 0, GUI_DOT_FROM_CORNER, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "point (" << c.x << ", " << c.y << ") size " << c.size << " style " << c.style);
    Gui_Clear(255);
    Gui_Draw_Point(c.x, c.y, 0, c.size, c.style);
    EXPECT_EQ(BlackPixels(), c.black);
    EXPECT_EQ(RedPixels(), PixelSet{});
  }
}

// With size 3 the square is x from 5 - 3 to 5 + 1 and y from 40 - 3 to 40 + 1. The empty black
// plane shows that red sets no black bit in the paint mode used here.
TEST_F(PointTest, RedDotTouchesOnlyTheRedPlane) {
  Gui_Draw_Point(5, 40, 255, 3, GUI_DOT_CENTRED);
  EXPECT_EQ(RedPixels(), Rect(2, 37, 6, 41));
  EXPECT_EQ(BlackPixels(), PixelSet{});
}

// The comparison is between sets, so the walking order in the table is not itself checked. It
// matters to the reader because the starting end decides where the steps fall.
TEST_F(LineTest, WalksEveryOctant) {
  struct Case {
    uint16_t x0, y0, x1, y1;
    std::vector<Pixel> points;  // 1-based point positions, in walking order
  };
  // The tie cases follow the error term of a Bresenham walk. From (10, 10) to (11, 12), dx is 1
  // and dy is 2, the error starts at -1 and doubled is -2, equal to -dy. X therefore steps
  // together with Y to (11, 11), and Y alone finishes at (11, 12).
  const Case cases[] = {
      {10, 10, 15, 12, {{10, 10}, {11, 10}, {12, 11}, {13, 11}, {14, 12}, {15, 12}}},
      {15, 12, 10, 10, {{15, 12}, {14, 12}, {13, 11}, {12, 11}, {11, 10}, {10, 10}}},
      {10, 10, 12, 15, {{10, 10}, {10, 11}, {11, 12}, {11, 13}, {12, 14}, {12, 15}}},
      {20, 10, 18, 15, {{20, 10}, {20, 11}, {19, 12}, {19, 13}, {18, 14}, {18, 15}}},
      {20, 20, 25, 18, {{20, 20}, {21, 20}, {22, 19}, {23, 19}, {24, 18}, {25, 18}}},
      {20, 30, 20, 25, {{20, 30}, {20, 29}, {20, 28}, {20, 27}, {20, 26}, {20, 25}}},
      {30, 30, 33, 33, {{30, 30}, {31, 31}, {32, 32}, {33, 33}}},
      {10, 10, 11, 12, {{10, 10}, {11, 11}, {11, 12}}},  // e2 = -dy moves X too
      {11, 12, 10, 10, {{11, 12}, {10, 11}, {10, 10}}},
      {10, 10, 12, 11, {{10, 10}, {11, 11}, {12, 11}}},  // e2 = dx moves Y too
      {40, 40, 40, 40, {{40, 40}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")");
    Gui_Clear(255);
    Gui_Draw_Line(c.x0, c.y0, c.x1, c.y1, 0, 1, GUI_LINE_SOLID);
    EXPECT_EQ(BlackPixels(), DotPixels(c.points));
  }
}

// The count starts at 1 on the first position, so positions 3, 6, 9 and so on are plotted and a
// line of one or two positions leaves no mark.
TEST_F(LineTest, DottedLinePlotsEveryThirdPosition) {
  struct Case {
    uint16_t x0, y0, x1, y1;
    std::vector<Pixel> points;
  };
  // The solid walk from (10, 10) to (15, 12) has six positions. The third is (12, 11) and the
  // sixth (15, 12). Walked from the other end, the third is (13, 11) and the sixth (10, 10).
  const Case cases[] = {
      {10, 10, 15, 12, {{12, 11}, {15, 12}}},
      {15, 12, 10, 10, {{13, 11}, {10, 10}}},  // the other direction plots other positions
      {10, 10, 10, 10, {}},
      {10, 10, 11, 10, {}},
      {10, 10, 12, 10, {{12, 10}}},
      {10, 10, 10, 19, {{10, 12}, {10, 15}, {10, 18}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")");
    Gui_Clear(255);
    Gui_Draw_Line(c.x0, c.y0, c.x1, c.y1, 0, 1, GUI_LINE_DOTTED);
    EXPECT_EQ(BlackPixels(), DotPixels(c.points));
  }
}

TEST_F(LineTest, UnknownStyleDrawsNothing) {
  Gui_Draw_Line(10, 10, 100, 50, 0, 1, 2);
  Gui_Draw_Line(10, 10, 100, 50, 0, 1, -1);
  EXPECT_EQ(BlackPixels(), PixelSet{});
}

TEST_F(LineTest, WidthIsTheSizeOfEveryCentredDot) {
  Gui_Draw_Line(10, 10, 14, 10, 0, 2, GUI_LINE_SOLID);
  // A size 2 dot at position p covers pixels p - 2 to p. The first dot gives columns 8 to 10 and
  // the last 12 to 14, so the line is three pixels thick and leans up and left.
  EXPECT_EQ(BlackPixels(), Rect(8, 8, 14, 10));
}

// An end off the canvas does not reject the line. The walk still visits the outside positions and
// only their dots are lost, unlike a rectangle, which is refused whole.
TEST_F(LineTest, PointsOffTheCanvasAreDroppedOneByOne) {
  struct Case {
    uint16_t x0, y0, x1, y1;
    PixelSet black;
  };
  // From x = 65530 to 3 the walk goes left through thousands of positions before reaching 250, the
  // first that lands. Coordinates taken as signed 16-bit values would start at -6 and walk the
  // other way.
  const Case cases[] = {
      {0, 1, 252, 1, Rect(0, 0, 249, 0)},      // left and right edges
      {1, 0, 1, 124, Rect(0, 0, 0, 121)},      // top and bottom edges
      {10, 0, 200, 0, {}},                     // row -1
      {65530, 10, 3, 10, Rect(2, 9, 249, 9)},  // starts far right of the canvas
      {3, 65535, 3, 4, Rect(2, 3, 2, 121)},    // starts above it, so walks down from 65535
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "(" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", " << c.y1 << ")");
    Gui_Clear(255);
    Gui_Draw_Line(c.x0, c.y0, c.x1, c.y1, 0, 1, GUI_LINE_SOLID);
    EXPECT_EQ(BlackPixels(), c.black);
    EXPECT_TRUE(PaddingIntact(BWimage));
  }
}

// A filled rectangle is drawn for rows from y0 up to but not including y1. With y0 = 5 and y1 = 30
// it covers pixel rows 4 to 28, and with equal or reversed y there are no rows. Reversed x makes
// no difference, and an outline accepts both orders.
TEST_F(RectangleTest, FilledAndOutlined) {
  struct Case {
    uint16_t x0, y0, x1, y1;
    int32_t fill;
    uint32_t width;
    PixelSet black;
  };
  // Thickness spreads as for centred dots. The width 2 outline from 20 to 30 has its left side on
  // columns 18 to 20 and its right side on 28 to 30, which leaves 21 to 27 empty. Filled, the same
  // corners end at row 29, one short of the outline.
  const Case cases[] = {
      {75, 5, 110, 30, GUI_FILLED, 1, Rect(74, 4, 109, 28)},  // the last row is not filled
      {110, 5, 75, 30, GUI_FILLED, 1, Rect(74, 4, 109, 28)},
      {75, 30, 110, 5, GUI_FILLED, 1, {}},
      {75, 5, 110, 5, GUI_FILLED, 1, {}},
      {15, 5, 55, 45, GUI_OUTLINE, 1, Border(14, 4, 54, 44)},
      {55, 45, 15, 5, GUI_OUTLINE, 1, Border(14, 4, 54, 44)},
      {15, 5, 55, 45, 2, 1, Border(14, 4, 54, 44)},  // every fill but 1 is an outline
      {15, 5, 55, 45, -1, 1, Border(14, 4, 54, 44)},
      {75, 5, 110, 5, GUI_OUTLINE, 1, Rect(74, 4, 109, 4)},
      {1, 1, 250, 122, GUI_OUTLINE, 1, Border(0, 0, 249, 121)},
      {0, 0, 10, 10, GUI_OUTLINE, 1, Union({Rect(9, 0, 9, 9), Rect(0, 9, 9, 9)})},
      {20, 20, 30, 30, GUI_OUTLINE, 2, Minus(Rect(18, 18, 30, 30), Rect(21, 21, 27, 27))},
      {20, 20, 30, 30, GUI_FILLED, 2, Rect(18, 18, 30, 29)},
      {240, 100, 251, 110, GUI_OUTLINE, 1, {}},  // any corner past the edge rejects it all
      {240, 100, 251, 110, GUI_FILLED, 1, {}},
      {240, 100, 245, 123, GUI_OUTLINE, 1, {}},
      {251, 100, 245, 110, GUI_OUTLINE, 1, {}},
      {240, 123, 245, 110, GUI_FILLED, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x0 << ", " << c.y0 << ") to (" << c.x1 << ", "
                                    << c.y1 << ") fill " << c.fill << " width " << c.width);
    Gui_Clear(255);
    Gui_Draw_Rectangle(c.x0, c.y0, c.x1, c.y1, 0, c.fill, c.width);
    EXPECT_EQ(BlackPixels(), c.black);
  }
}

// The eight mirror images of each offset pair around a centre, as point positions.
std::vector<Pixel> CirclePoints(int cx, int cy, const std::vector<Pixel>& pairs) {
  // A pair with a = 0 yields each of its positions twice. That is harmless because callers turn
  // the list into a pixel set. Offsets are signed, so positions left of or above the canvas can
  // occur.
  std::vector<Pixel> out;
  for (const Pixel& pair : pairs) {
    const int a = pair.x;
    const int b = pair.y;
    for (const Pixel& p : {Pixel{a, b}, Pixel{b, a}, Pixel{-a, b}, Pixel{-b, a}, Pixel{-a, -b},
                           Pixel{-b, -a}, Pixel{a, -b}, Pixel{b, -a}}) {
      out.push_back({cx + p.x, cy + p.y});
    }
  }
  return out;
}

// The filled form: for each pair (a, b), every pair (a, k) with k from a to b.
std::vector<Pixel> DiscPoints(int cx, int cy, const std::vector<Pixel>& pairs) {
  std::vector<Pixel> spans;
  for (const Pixel& pair : pairs) {
    // Starting at k = a loses nothing, since the part below the diagonal comes from mirroring the
    // other pairs. At radius 3, offset (1, 0) is the image of (0, 1) from the pair (0, 3).
    for (int k = pair.x; k <= pair.y; ++k) {
      spans.push_back({pair.x, k});
    }
  }
  return CirclePoints(cx, cy, spans);
}

// In each pair the first offset is the smaller, covering one eighth of the circle. DiscPoints
// needs that order, as a pair with a > b would give it an empty span.
struct PairCase {
  uint16_t radius;
  std::vector<Pixel> pairs;
};

// Radius 18 must stay the last entry, because two tests take its pairs through back(). Radius 0
// has no pairs, so neither form draws even the centre.
const std::vector<PairCase>& PairTable() {
  static const std::vector<PairCase> table = {
      {0, {}},
      {1, {{0, 1}}},
      {2, {{0, 2}, {1, 2}}},
      {3, {{0, 3}, {1, 3}}},
      {4, {{0, 4}, {1, 4}, {2, 3}}},
      {5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}}},
      {18,
       {{0, 18},
        {1, 18},
        {2, 18},
        {3, 18},
        {4, 18},
        {5, 17},
        {6, 17},
        {7, 17},
        {8, 16},
        {9, 16},
        {10, 15},
        {11, 14},
        {12, 13}}},
  };
  return table;
}

// The expected set is exact, so a stray pixel fails as surely as a missing one. The centre is far
// enough from the edges for radius 18 to fit whole.
TEST_F(CircleTest, OutlinePlotsTheEightImagesOfEachPair) {
  for (const PairCase& c : PairTable()) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius);
    Gui_Clear(255);
    Gui_Draw_Circle(100, 60, c.radius, 0, GUI_OUTLINE, 1);
    EXPECT_EQ(BlackPixels(), DotPixels(CirclePoints(100, 60, c.pairs)));
  }
}

// Red is used so that the black plane can be checked as untouched after each disc.
TEST_F(CircleTest, FilledFormSpansEachPair) {
  for (const PairCase& c : PairTable()) {
    SCOPED_TRACE(testing::Message() << "radius " << c.radius);
    Gui_Clear(255);
    Gui_Draw_Circle(100, 60, c.radius, 255, GUI_FILLED, 1);
    EXPECT_EQ(RedPixels(), DotPixels(DiscPoints(100, 60, c.pairs)));
    EXPECT_EQ(BlackPixels(), PixelSet{});
  }
}

// The single pair (0, 1) gives four distinct positions around (100, 60), which are the pixels
// around (99, 59). Filled, the span (0, 0) to (0, 1) would include the centre.
TEST_F(CircleTest, RadiusOneLeavesTheCentreEmpty) {
  Gui_Draw_Circle(100, 60, 1, 0, GUI_OUTLINE, 1);
  EXPECT_EQ(BlackPixels(), (PixelSet{{99, 58}, {99, 60}, {98, 59}, {100, 59}}));
}

// The pairs for radius 3 are (0, 3) and (1, 3), so no span has a first offset of 2 and (2, 2) is
// never reached, although it lies within the radius. This fixes the actual shape of the disc and
// not the ideal one.
TEST_F(CircleTest, RadiusThreeDiscMissesItsDiagonals) {
  Gui_Draw_Circle(100, 60, 3, 0, GUI_FILLED, 1);
  for (const Pixel& d : {Pixel{2, 2}, Pixel{-2, 2}, Pixel{2, -2}, Pixel{-2, -2}}) {
    EXPECT_FALSE(IsBlack(99 + d.x, 59 + d.y)) << d;
  }
  EXPECT_TRUE(IsBlack(99, 59));
}

TEST_F(CircleTest, FillOtherThanOneIsAnOutline) {
  const PixelSet outline = DotPixels(CirclePoints(100, 60, PairTable().back().pairs));
  for (int32_t fill : {2, -1, 255}) {
    SCOPED_TRACE(fill);
    Gui_Clear(255);
    Gui_Draw_Circle(100, 60, 18, 0, fill, 1);
    EXPECT_EQ(BlackPixels(), outline);
  }
}

TEST_F(CircleTest, ThickOutlineUsesCentredDots) {
  // These are the radius 5 pairs of the table. With size 2, the position (100, 65) becomes pixels
  // 98 to 100 by 63 to 65.
  const std::vector<Pixel> pairs = {{0, 5}, {1, 5}, {2, 5}, {3, 4}};
  Gui_Draw_Circle(100, 60, 5, 0, GUI_OUTLINE, 2);
  EXPECT_EQ(BlackPixels(), DotPixels(CirclePoints(100, 60, pairs), 2));
}

TEST_F(CircleTest, ClipsAtEveryEdge) {
  struct Case {
    Pixel centre;
    std::vector<Pixel> kept;  // outline pixels that must survive the clipping
  };
  // The circle centred at (250, 25) has its centre pixel at (249, 24), on the last column. Its
  // kept points are (249, 6), (249, 42) and (231, 24).
  const std::vector<Pixel>& pairs = PairTable().back().pairs;
  const Case cases[] = {
      // At the right edge the left half stays, with the top, bottom and leftmost points.
      {{250, 25}, {{249, 24 - 18}, {249, 24 + 18}, {249 - 18, 24}}},
      {{5, 25}, {}},
      {{100, 3}, {}},
      {{100, 120}, {}},
      {{0, 0}, {}},
      {{250, 122}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.centre);
    Gui_Clear(255);
    Gui_Draw_Circle(c.centre.x, c.centre.y, 18, 0, GUI_OUTLINE, 1);
    for (const Pixel& p : BlackPixels()) {
      EXPECT_LE(p.x, 249) << p;
    }
    for (const Pixel& p : c.kept) {
      EXPECT_TRUE(IsBlack(p.x, p.y)) << p;
    }
    // The disc goes over the outline without a clear in between. The black comparison after it
    // therefore also shows that filling in red leaves black bits alone.
    Gui_Draw_Circle(c.centre.x, c.centre.y, 18, 255, GUI_FILLED, 1);
    // The positions are built without regard to the canvas, so for these centres the expected sets
    // hold only once DotPixels drops those outside.
    EXPECT_EQ(BlackPixels(), DotPixels(CirclePoints(c.centre.x, c.centre.y, pairs)));
    EXPECT_EQ(RedPixels(), DotPixels(DiscPoints(c.centre.x, c.centre.y, pairs)));
    EXPECT_TRUE(PaddingIntact(BWimage));
    EXPECT_TRUE(PaddingIntact(RWimage));
  }
}

// The limits are inclusive: 250 and 122 are accepted as a centre, 251 and 123 are not. Zero is
// accepted too, although it lies one pixel before the first column and row.
TEST_F(CircleTest, CentreOffTheCanvasReportsAndDrawsNothing) {
  struct Case {
    uint16_t x, y;
    std::string output;
  };
  const std::string error = "ERR:circle center point out of screen area!\r\n";
  for (const Case& c : {Case{251, 25, error}, Case{25, 123, error}, Case{65535, 0, error},
                        Case{250, 122, ""}, Case{0, 0, ""}}) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    Gui_Clear(255);
    // The capture has to start before the call and be read straight after it, so that only the
    // circle's own message is compared.
    testing::internal::CaptureStdout();
    Gui_Draw_Circle(c.x, c.y, 18, 0, GUI_FILLED, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
    // Accepted centres do paint part of a disc, so only the rejected ones are expected to leave
    // the canvas blank.
    if (!c.output.empty()) {
      EXPECT_EQ(BlackPixels(), PixelSet{});
    }
  }
}

}  // namespace
}  // namespace gui_test

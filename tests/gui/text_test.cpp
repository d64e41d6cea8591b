/*
 * Draws characters, strings, numbers and times with made-up fonts and compares the ink on both
 * planes with sets built from the same fonts. Text positions are pixels counted from 0, unlike the
 * shapes' positions. OneLine and TimeCells turn a text into placed cells, and InkOf joins the ink
 * of those cells into the expected set. The value 255 has different meanings by argument: as a
 * foreground it is red, as a background it leaves the paper unpainted. The canvas keeps earlier
 * drawing, so cases in a loop clear it first.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "gui/epd_gui.h"
#include "tests/gui/canvas_support.h"

namespace gui_test {
namespace {

using CharTest = DemoCanvasTest;
using StringTest = DemoCanvasTest;
using NumberTest = DemoCanvasTest;
using TimeTest = DemoCanvasTest;

struct Placed {
  int code;
  int x, y;  // top-left pixel of the cell
};

// Joining the ink is right only for text drawn with a transparent background, where overlapping
// cells add up. With opaque paper a later cell can erase an earlier one, which needs another
// expectation.
PixelSet InkOf(const TestFont& font, const std::vector<Placed>& cells) {
  PixelSet out;
  for (const Placed& c : cells) {
    const PixelSet ink = GlyphInk(font, c.code, c.x, c.y);
    out.insert(ink.begin(), ink.end());
  }
  return out;
}

// Cells of `text` set side by side on one line from (x, y).
std::vector<Placed> OneLine(const std::string& text, int x, int y, int width) {
  std::vector<Placed> out;
  for (size_t i = 0; i < text.size(); ++i) {
    // The cast through uint8_t keeps codes above 127 positive where char is signed. The line is
    // never wrapped here, so callers add wrapped cells themselves.
    out.push_back({static_cast<uint8_t>(text[i]), x + static_cast<int>(i) * width, y});
  }
  return out;
}

testing::Message GeometryName(const Geometry& g) {
  return testing::Message() << g.width << " x " << g.height;
}

TEST_F(CharTest, GlyphFillsItsCellInEveryGeometry) {
  for (const Geometry& g : kFontGeometries) {
    SCOPED_TRACE(GeometryName(g));
    const TestFont font = StripeFont(g.width, g.height);
    // The first and last codes with a glyph, and one between them. A wrong start or stride in the
    // glyph table would show at one of the three.
    for (int code : {32, 65, 126}) {
      SCOPED_TRACE(code);
      Gui_Clear(255);
      Gui_Draw_Char(30, 40, static_cast<uint8_t>(code), font.font(), 255, 0);
      EXPECT_EQ(BlackPixels(), GlyphInk(font, code, 30, 40));
      EXPECT_EQ(RedPixels(), PixelSet{});
    }
  }
}

TEST_F(CharTest, BitsPastTheWidthAreNotInk) {
  for (const Geometry& g : kFontGeometries) {
    SCOPED_TRACE(GeometryName(g));
    // Rows are padded to whole bytes: a glyph 11 wide takes 2 bytes a row, with 5 bits over.
    // Filling all 95 glyphs with 0xFF sets those spare bits too, so drawing them as ink would
    // widen the cell.
    const std::vector<uint8_t> table(size_t{95} * g.height * ((g.width + 7) / 8), 0xFF);
    // The record points into the vector, so the table must live until the last draw of this case.
    const FontRecord font{table.data(), g.width, g.height};
    Gui_Clear(255);
    Gui_Draw_Char(30, 40, 'A', &font, 255, 0);
    EXPECT_EQ(BlackPixels(), Rect(30, 40, 30 + g.width - 1, 40 + g.height - 1));
    Gui_Clear(255);
    // The second pass uses white paper and red ink, so the spare bits are checked with an opaque
    // background as well.
    Gui_Draw_Char(30, 40, 'A', &font, 1, 255);
    EXPECT_EQ(RedPixels(), Rect(30, 40, 30 + g.width - 1, 40 + g.height - 1));
  }
}

TEST_F(CharTest, OpaqueBackgroundPaintsTheWholeCell) {
  for (const Geometry& g : kFontGeometries) {
    SCOPED_TRACE(GeometryName(g));
    const TestFont font = StripeFont(g.width, g.height);
    Gui_Clear(255);
    Gui_Draw_Char(30, 40, 'g', font.font(), 0, 255);
    const PixelSet ink = GlyphInk(font, 'g', 30, 40);
    EXPECT_EQ(RedPixels(), ink);
    // Ink and paper share out the cell exactly: a pixel is red or black, with none left blank and
    // none on both planes.
    EXPECT_EQ(BlackPixels(), Minus(CellPixels(font, 30, 40), ink));
  }
}

TEST_F(CharTest, TransparentBackgroundKeepsWhatIsUnderneath) {
  const TestFont font = StripeFont(11, 16);
  // The window's end is exclusive, so 30 to 41 by 40 to 56 is exactly the 11 x 16 cell. White ink
  // then removes black from it, and black left around the strokes shows that the paper was not
  // painted.
  Gui_ClearWindows(30, 40, 41, 56, 0);
  Gui_Draw_Char(30, 40, 'Q', font.font(), 255, 1);
  EXPECT_EQ(BlackPixels(), Minus(CellPixels(font, 30, 40), GlyphInk(font, 'Q', 30, 40)));
}

TEST_F(CharTest, ClippedAtTheEdges) {
  struct Case {
    uint16_t x, y;
    PixelSet black;
  };
  const TestFont font = SolidFont(7, 12);
  // A cell 7 wide at x = 245 would end at 252, so two columns are lost. At y = 115 its 12 rows
  // would end at 127 and only rows 115 to 121 land.
  const Case cases[] = {
      {245, 0, Rect(245, 0, 249, 11)},  // glyph columns 0 to 4 land
      {250, 0, {}},                     // at the width: passes the start test, lands nowhere
      {251, 0, {}},
      {0, 115, Rect(0, 115, 6, 121)},
      {0, 122, {}},
      {0, 123, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    Gui_Clear(255);
    Gui_Draw_Char(c.x, c.y, 'A', font.font(), 255, 0);
    EXPECT_EQ(BlackPixels(), c.black);
    EXPECT_TRUE(PaddingIntact(BWimage));
  }
}

// Codes 31 and 127 lie just outside the range 32 to 126. The font is solid, so reading any glyph
// for them would show as a block of ink.
TEST_F(CharTest, CodeWithoutGlyphIsAnEmptyCell) {
  const TestFont font = SolidFont(14, 20);
  for (int code : {0, 1, 31, 127, 128, 255}) {
    SCOPED_TRACE(code);
    Gui_Clear(255);
    Gui_Draw_Char(30, 40, static_cast<uint8_t>(code), font.font(), 255, 0);
    EXPECT_EQ(BlackPixels(), PixelSet{});
    // The draws build on each other: the transparent one leaves nothing, this one fills the cell
    // with black paper, and the last needs that black to show that white paper erases it.
    Gui_Draw_Char(30, 40, static_cast<uint8_t>(code), font.font(), 0, 255);
    EXPECT_EQ(BlackPixels(), CellPixels(font, 30, 40));
    EXPECT_EQ(RedPixels(), PixelSet{});
    Gui_Draw_Char(30, 40, static_cast<uint8_t>(code), font.font(), 1, 0);
    EXPECT_EQ(BlackPixels(), PixelSet{});
  }
}

TEST_F(StringTest, CellsFollowEachOtherAlongTheLine) {
  const TestFont font = StripeFont(7, 12);
  Gui_Draw_Str(20, 50, "abcdefg", font.font(), 255, 0);
  EXPECT_EQ(BlackPixels(), InkOf(font, OneLine("abcdefg", 20, 50, 7)));
  EXPECT_EQ(RedPixels(), PixelSet{});
}

// The canvas holds 35 cells of 7 pixels, the last from 238 to 245. The 36th would end at 252, past
// 250, so it starts the next line at y = 12.
TEST_F(StringTest, WrapsBeforeTheCellThatWouldCrossTheRightEdge) {
  const TestFont font = StripeFont(7, 12);
  const std::string text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";  // 36 characters
  Gui_Draw_Str(0, 0, text.c_str(), font.font(), 255, 0);
  std::vector<Placed> cells = OneLine(text.substr(0, 35), 0, 0, 7);  // the 35th at x = 238
  cells.push_back({'9', 0, 12});
  EXPECT_EQ(BlackPixels(), InkOf(font, cells));
}

// A line break returns to the x the text started from, not to 0. Both edge tests accept an end
// equal to 250 or 122 and move the cell only beyond that.
TEST_F(StringTest, CellsEndingExactlyAtAnEdgeStayAndOnePixelMoreMoves) {
  struct Case {
    const char* name;
    Geometry geometry;
    uint16_t x, y;
    const char* text;
    std::vector<Placed> cells;
  };
  // In the case at y = 99, B would end at 254, so it wraps to (240, 111). There it would end at
  // 123, past 122, so it takes the starting row again and x becomes 240 + 7 = 247. C repeats the
  // same steps and lands on top of B, both cut off at column 249.
  const Case cases[] = {
      {"right edge: B ends at 250",
       {5, 8},
       240,
       3,
       "ABC",
       {{'A', 240, 3}, {'B', 245, 3}, {'C', 240, 11}}},
      // The second line ends at 122 and is drawn there; the third would cross the bottom, so
      // C goes back to the first line one cell on.
      {"bottom edge: the second line ends at 122",
       {7, 12},
       240,
       98,
       "ABC",
       {{'A', 240, 98}, {'B', 240, 110}, {'C', 247, 98}}},
      // B and C both wrap to a line that would cross the bottom and go back to the first
      // line at 247.
      {"bottom edge: the second line would end at 123",
       {7, 12},
       240,
       99,
       "ABC",
       {{'A', 240, 99}, {'B', 247, 99}, {'C', 247, 99}}},
      {"bottom edge: the only line ends at 122",
       {7, 12},
       0,
       110,
       "AB",
       {{'A', 0, 110}, {'B', 7, 110}}},
      // Every character fails the bottom test and moves one cell on: A from 0 to 7, B from 14
      // to 21.
      {"bottom edge: the only line would end at 123",
       {7, 12},
       0,
       111,
       "AB",
       {{'A', 7, 111}, {'B', 21, 111}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TestFont font = StripeFont(c.geometry.width, c.geometry.height);
    Gui_Clear(255);
    Gui_Draw_Str(c.x, c.y, c.text, font.font(), 255, 0);
    EXPECT_EQ(BlackPixels(), InkOf(font, c.cells));
  }
}

// Fourteen cells of 17 pixels fit a line, ending at 238. Lines at 60 and 84 fit, but a third at
// 108 would end at 132, so characters 29 and 30 return to row 60 at x = 17 and 34.
TEST_F(StringTest, RunningOutOfLinesGoesBackToTheFirstRowOneCellOn) {
  const TestFont font = StripeFont(17, 24);
  std::string text;
  for (int i = 0; i < 30; ++i) {
    text += static_cast<char>('A' + i);
  }
  Gui_Draw_Str(0, 60, text.c_str(), font.font(), 255, 255);
  std::vector<Placed> cells;
  for (int i = 0; i < 14; ++i) {
    cells.push_back({'A' + i, 17 * i, 60});
    cells.push_back({'A' + 14 + i, 17 * i, 84});
  }
  cells.push_back({'A' + 28, 17, 60});  // over the second character
  cells.push_back({'A' + 29, 34, 60});
  EXPECT_EQ(RedPixels(), InkOf(font, cells));
}

TEST_F(StringTest, EdgeTestsUseFullWidthSums) {
  // 65530 + 7 is past the edge although its 16-bit value, 1, is not: the first character
  // wraps to a new line (and is not drawn, its start being off the canvas), and the
  // second lands at x = 1 of that line.
  const TestFont font = StripeFont(7, 12);
  // The first cell restarts at x = 65530, as that is where the text began. Adding 7 then wraps the
  // stored 16-bit position to 1, which passes both tests, so the second character appears.
  Gui_Draw_Str(65530, 0, "AB", font.font(), 255, 0);
  EXPECT_EQ(BlackPixels(), GlyphInk(font, 'B', 1, 12));
}

TEST_F(StringTest, CodesWithoutGlyphAdvanceByOneCell) {
  const TestFont font = StripeFont(7, 12);
  // The literal is split because B and C are also hexadecimal digits, and joined up they would be
  // read as part of the escape before them.
  const char text[] =
      "A\x01"
      "B\x7f"
      "C\xff";
  Gui_Draw_Str(10, 20, text, font.font(), 255, 0);
  EXPECT_EQ(BlackPixels(), InkOf(font, {{'A', 10, 20}, {'B', 24, 20}, {'C', 38, 20}}));

  Gui_Clear(255);
  // Opaque paper makes the cells without a glyph visible. Six cells of 7 pixels from x = 10 reach
  // column 51, and everything in them that is not red ink must be black.
  Gui_Draw_Str(10, 20, text, font.font(), 0, 255);
  const PixelSet ink = InkOf(font, {{'A', 10, 20}, {'B', 24, 20}, {'C', 38, 20}});
  EXPECT_EQ(RedPixels(), ink);
  EXPECT_EQ(BlackPixels(), Minus(Rect(10, 20, 51, 31), ink));
}

TEST_F(StringTest, EmptyTextDrawsNothing) {
  const TestFont font = SolidFont(7, 12);
  // Foreground and background are both black and the font is solid, so even one cell drawn by
  // mistake would show. A null text is treated as an empty one.
  Gui_Draw_Str(10, 10, "", font.font(), 0, 0);
  Gui_Draw_Str(10, 10, nullptr, font.font(), 0, 0);
  EXPECT_EQ(BlackPixels(), PixelSet{});
  EXPECT_EQ(RedPixels(), PixelSet{});
}

TEST_F(NumberTest, DrawsDecimalDigitsWithASignWhenNegative) {
  struct Case {
    int32_t number;
    std::string text;
  };
  const TestFont font = StripeFont(7, 12);
  // Zero must still give one digit, and 907 and 1000000000 check that zeros inside and at the end
  // are kept. INT32_MIN has no positive counterpart in 32 bits, so its digits cannot come from a
  // plain negation. It is also the longest text, at 11 characters.
  for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{907, "907"},
                        Case{1000000000, "1000000000"}, Case{2147483647, "2147483647"},
                        Case{-5, "-5"}, Case{-10, "-10"}, Case{INT32_MIN, "-2147483648"}}) {
    SCOPED_TRACE(c.number);
    Gui_Clear(255);
    Gui_Draw_Num(10, 20, c.number, font.font(), 255, 0);
    EXPECT_EQ(BlackPixels(), InkOf(font, OneLine(c.text, 10, 20, 7)));
  }
}

TEST_F(NumberTest, WrapsLikeAString) {
  const TestFont font = StripeFont(7, 12);
  Gui_Draw_Num(240, 20, 907, font.font(), 255, 0);
  // The 9 ends at 247, but each following digit would end at 254, so it moves to x = 240 one line
  // lower, at 32 and then 44.
  EXPECT_EQ(BlackPixels(), InkOf(font, {{'9', 240, 20}, {'0', 240, 32}, {'7', 240, 44}}));
}

// Each start is one past the inclusive limit of 250 or 122. The line breaking that brings other
// text back into view must not do so here.
TEST_F(NumberTest, StartPastTheCanvasDrawsNothing) {
  const TestFont font = SolidFont(7, 12);
  Gui_Draw_Num(251, 20, 907, font.font(), 0, 0);
  Gui_Draw_Num(10, 123, 907, font.font(), 0, 0);
  EXPECT_EQ(BlackPixels(), PixelSet{});
}

// Where each of the eight characters of a time starts, from the time's own x, per font.
struct TimeCase {
  Geometry geometry;
  // The offsets are listed, not computed, because the steps around the colons differ. At 5 x 8 the
  // first colon stands 3 pixels after the start of its digit and the second 4. The two digits of a
  // field are a full cell apart, while a colon's cell overlaps its neighbours.
  int offsets[8];
};
const TimeCase kTimeCases[] = {
    {{5, 8}, {0, 5, 8, 12, 17, 21, 25, 30}},      {{7, 12}, {0, 7, 11, 17, 24, 30, 35, 42}},
    {{11, 16}, {0, 11, 18, 27, 38, 47, 55, 66}},  {{14, 20}, {0, 14, 24, 35, 49, 60, 70, 84}},
    {{17, 24}, {0, 17, 29, 42, 59, 72, 85, 102}},
};

// The text must have at least eight characters, one for each offset, and anything after them is
// ignored.
std::vector<Placed> TimeCells(const TimeCase& c, const std::string& text, int x, int y) {
  std::vector<Placed> out;
  for (int i = 0; i < 8; ++i) {
    out.push_back({static_cast<uint8_t>(text[i]), x + c.offsets[i], y});
  }
  return out;
}

// Single-digit fields are padded with a zero, so 9, 5 and 30 read 09:05:30. The second position
// shows that the offsets count from the time's own x. The cells overlap, so the union of ink holds
// only because the paper is transparent.
TEST_F(TimeTest, CharactersStandAtTheirOffsetsInEveryFont) {
  const GuiTime time{2024, 1, 2, 9, 5, 30};
  for (const TimeCase& c : kTimeCases) {
    SCOPED_TRACE(GeometryName(c.geometry));
    const TestFont font = StripeFont(c.geometry.width, c.geometry.height);
    Gui_Clear(255);
    Gui_draw_time(0, 0, &time, font.font(), 255, 0);
    EXPECT_EQ(BlackPixels(), InkOf(font, TimeCells(c, "09:05:30", 0, 0)));
    Gui_Clear(255);
    Gui_draw_time(100, 50, &time, font.font(), 255, 255);
    EXPECT_EQ(RedPixels(), InkOf(font, TimeCells(c, "09:05:30", 100, 50)));
  }
}

// The tens digit has to be reduced as well as the units. For 123 the plain quotient by ten is 12,
// which is no digit, while the expected text shows 2 and then 3.
TEST_F(TimeTest, FieldsOfAHundredOrMoreShowTheirLastTwoDigits) {
  const GuiTime time{0, 0, 0, 123, 200, 255};
  const TimeCase& c = kTimeCases[3];
  const TestFont font = StripeFont(c.geometry.width, c.geometry.height);
  Gui_draw_time(0, 0, &time, font.font(), 255, 0);
  EXPECT_EQ(BlackPixels(), InkOf(font, TimeCells(c, "23:00:55", 0, 0)));
}

TEST_F(TimeTest, LaterCellsOverwriteEarlierOnes) {
  // With an opaque background each cell repaints what it covers, so a pixel shows the last
  // cell that covers it: white paper or black ink.
  const GuiTime time{0, 0, 0, 12, 34, 56};
  const TimeCase& c = kTimeCases[4];
  const TestFont font = StripeFont(c.geometry.width, c.geometry.height);
  const std::string text = "12:34:56";
  // Starting from an all-black canvas makes the white paper visible, so a cell that fails to paint
  // its background leaves black behind.
  Gui_ClearWindows(0, 0, 250, 122, 0);
  Gui_draw_time(0, 10, &time, font.font(), 1, 0);
  // The cells are visited in drawing order and each overwrites the entries before it. At 17 x 24
  // the second digit covers columns 17 to 33 and the colon starts at 29, so columns 29 to 33 take
  // the colon's value.
  std::map<Pixel, bool> last;  // pixel -> ink of the last cell that covers it
  for (int i = 0; i < 8; ++i) {
    for (const Pixel& p : CellPixels(font, c.offsets[i], 10)) {
      last[p] = font.ink(text[i], p.y - 10, p.x - c.offsets[i]);
    }
  }
  // The last cell starts at 102 and ends on column 118, and no step between cells exceeds their
  // width of 17. The span is therefore unbroken white paper, to which only the surviving ink is
  // added back.
  PixelSet expected = Minus(Rect(0, 0, 249, 121), Rect(0, 10, 118, 33));  // the cells' span
  for (const auto& [p, ink] : last) {
    if (ink) {
      expected.insert(p);
    }
  }
  EXPECT_EQ(BlackPixels(), expected);
}

// A solid font in black on black would reveal any cell drawn for a null time.
TEST_F(TimeTest, NoTimeDrawsNothing) {
  const TestFont font = SolidFont(7, 12);
  Gui_draw_time(0, 0, nullptr, font.font(), 0, 0);
  EXPECT_EQ(BlackPixels(), PixelSet{});
}

}  // namespace
}  // namespace gui_test

// The demo's drawing page: each of its shapes alone, and the page that demo/page.cpp draws
// against those shapes and strings drawn here from their own statement.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "demo/page.h"
#include "fonts/fonts.h"
#include "gui/epd_gui.h"
#include "tests/gui/canvas_support.h"

namespace gui_test {
namespace {

struct Step {
  const char* what;
  std::function<void()> draw;
  int black;
  int red;
  PixelSet box;               // every marked pixel lies in it
  std::vector<Pixel> marked;  // pixels that must be marked: ends, extremes
  int byte = -1;              // a byte of the black plane whose whole value is known
  uint8_t value = 0xFF;
};

// The page's shapes, each in the words of its own call. A cleared page comes first: every
// byte of both planes 0xFF.
const Step kSteps[] = {
    {"cleared page", [] {}, 0, 0, {}, {}},
    {"1-pixel dot",
     [] { Gui_Draw_Point(3, 1, 0, 1, 1); },
     1,
     0,
     Rect(2, 0, 2, 0),
     {{2, 0}},
     3967,
     0xBF},
    {"3 x 3 dot", [] { Gui_Draw_Point(3, 15, 0, 2, 1); }, 9, 0, Rect(1, 13, 3, 15), {}},
    {"5 x 5 dot", [] { Gui_Draw_Point(5, 40, 0, 3, 1); }, 25, 0, Rect(2, 37, 6, 41), {}},
    {"7 x 7 dot", [] { Gui_Draw_Point(5, 55, 0, 4, 1); }, 49, 0, Rect(1, 51, 7, 57), {}},
    {"slanted line",
     [] { Gui_Draw_Line(5, 5, 30, 110, 0, 1, 0); },
     106,
     0,
     Rect(4, 4, 29, 109),
     {{4, 4}, {29, 109}}},
    {"level line", [] { Gui_Draw_Line(5, 30, 45, 30, 0, 1, 0); }, 41, 0, Rect(4, 29, 44, 29), {}},
    {"rectangle outline",
     [] { Gui_Draw_Rectangle(15, 5, 55, 45, 0, 0, 1); },
     160,
     0,
     Border(14, 4, 54, 44),
     {}},
    {"filled rectangle",
     [] { Gui_Draw_Rectangle(75, 5, 110, 30, 0, 1, 1); },
     900,
     0,
     Rect(74, 4, 109, 28),
     {}},
    {"circle",
     [] { Gui_Draw_Circle(150, 25, 18, 0, 0, 1); },
     100,
     0,
     Rect(131, 6, 167, 42),
     {{149, 6}, {149, 42}, {131, 24}, {167, 24}}},
    {"red disc",
     [] { Gui_Draw_Circle(216, 25, 18, 255, 1, 1); },
     0,
     1073,
     Rect(197, 6, 233, 42),
     {{215, 6}, {215, 42}, {197, 24}, {233, 24}, {215, 24}}},
};

// The page's strings, with the cells they are drawn in.
struct Text {
  uint16_t x, y;
  const char* text;
  const FontRecord* font;
  uint16_t colour;
  PixelSet cells;
};

const Text kTexts[] = {
    {20, 50, "abcdefg", &Font12, 0, Rect(20, 50, 68, 61)},
    {100, 50, "ABCabc012345", &Font16, 0, Rect(100, 50, 231, 65)},
    {40, 70, "2.13\" E-Paper", &Font20, 255, Rect(40, 70, 221, 89)},
    {60, 95, "PLUMWAVES", &Font24, 255, Rect(60, 95, 212, 118)},
};

PixelSet Intersection(const PixelSet& a, const PixelSet& b) {
  return Minus(a, Minus(a, b));
}

using Planes = std::array<uint8_t, 2 * kPlaneBytes>;

Planes Current() {
  Planes out;
  std::memcpy(out.data(), BWimage, kPlaneBytes);
  std::memcpy(out.data() + kPlaneBytes, RWimage, kPlaneBytes);
  return out;
}

// What the page must be: a white page, every shape of kSteps and, when asked, the strings.
Planes Expected(bool with_texts) {
  Gui_Clear(255);
  for (const Step& step : kSteps) {
    step.draw();
  }
  for (const Text& t : kTexts) {
    if (with_texts) {
      Gui_Draw_Str(t.x, t.y, t.text, t.font, 255, t.colour);
    }
  }
  return Current();
}

// The page as demo/page.cpp draws it, on planes that hold something else before.
Planes Drawn(void (*draw)()) {
  std::memset(BWimage, 0x00, kPlaneBytes);
  std::memset(RWimage, 0x5A, kPlaneBytes);
  draw();
  return Current();
}

// The pixels that differ between two pages, as logical pixels.
PixelSet Differences(const Planes& a, const Planes& b, int plane) {
  PixelSet out;
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) {
      const int column = kPlaneWidth - 1 - y;
      const int at = plane * kPlaneBytes + (kPlaneHeight - 1 - x) * kRowBytes + column / 8;
      const int bit = 0x80 >> (column % 8);
      if ((a[at] & bit) != (b[at] & bit)) {
        out.insert({x, y});
      }
    }
  }
  return out;
}

using PageTest = DemoCanvasTest;

TEST_F(PageTest, EachShapeAloneMarksItsPixelsInItsBox) {
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    Gui_Clear(255);
    step.draw();
    EXPECT_EQ(ZeroBits(BWimage), step.black);
    EXPECT_EQ(ZeroBits(RWimage), step.red);
    const PixelSet marked = step.red > 0 ? RedPixels() : BlackPixels();
    EXPECT_EQ(Minus(marked, step.box), PixelSet{});
    for (const Pixel& p : step.marked) {
      EXPECT_TRUE(marked.contains(p)) << p;
    }
    if (step.byte >= 0) {
      EXPECT_EQ(BWimage[step.byte], step.value);
    }
  }
}

TEST_F(PageTest, ShapesTogetherKeepTheirCountsAndColours) {
  Expected(false);
  EXPECT_EQ(ZeroBits(BWimage), 1388);
  EXPECT_EQ(ZeroBits(RWimage), 1073);
  EXPECT_TRUE(PaddingIntact(BWimage));
  EXPECT_TRUE(PaddingIntact(RWimage));
  // No pixel is both black and red, and no shape reaches into a text cell.
  const PixelSet black = BlackPixels();
  const PixelSet red = RedPixels();
  EXPECT_EQ(Intersection(black, red), PixelSet{});
  for (const Text& t : kTexts) {
    EXPECT_EQ(Intersection(Union({black, red}), t.cells), PixelSet{}) << t.text;
  }
}

TEST_F(PageTest, PageShapesAreTheShapesOfTheTable) {
  const Planes drawn = Drawn(demo_draw_page_shapes);
  EXPECT_EQ(ZeroBits(BWimage), 1388);
  EXPECT_EQ(ZeroBits(RWimage), 1073);
  const Planes expected = Expected(false);
  EXPECT_EQ(Differences(drawn, expected, 0), PixelSet{}) << "black plane";
  EXPECT_EQ(Differences(drawn, expected, 1), PixelSet{}) << "red plane";
  EXPECT_TRUE(drawn == expected) << "the padding bits differ";
}

TEST_F(PageTest, WholePageAddsTheFourStringsInTheirCells) {
  const Planes drawn = Drawn(demo_draw_page);
  const Planes expected = Expected(true);
  EXPECT_EQ(Differences(drawn, expected, 0), PixelSet{}) << "black plane";
  EXPECT_EQ(Differences(drawn, expected, 1), PixelSet{}) << "red plane";
  EXPECT_TRUE(drawn == expected) << "the padding bits differ";

  // The strings change only pixels of their own cells, black text in the black plane and
  // red text in the red one, and each string has ink in its cells.
  const Planes shapes = Expected(false);
  for (int plane = 0; plane < 2; ++plane) {
    SCOPED_TRACE(plane == 0 ? "black plane" : "red plane");
    const PixelSet changed = Differences(drawn, shapes, plane);
    PixelSet cells;
    for (const Text& t : kTexts) {
      if ((t.colour == 255) == (plane == 1)) {
        cells.insert(t.cells.begin(), t.cells.end());
        EXPECT_NE(Intersection(changed, t.cells), PixelSet{}) << t.text;
      }
    }
    EXPECT_EQ(Minus(changed, cells), PixelSet{});
  }
}

}  // namespace
}  // namespace gui_test

// The shapes of the demo's drawing page, alone and together.
#include <gtest/gtest.h>

#include <functional>

#include "gui/epd_gui.h"
#include "tests/gui/canvas_support.h"

namespace gui_test {
namespace {

struct Step {
  const char* what;
  std::function<void()> draw;
  int black;
  int red;
};

const Step kSteps[] = {
    {"1-pixel dot", [] { Gui_Draw_Point(3, 1, 0, 1, 1); }, 1, 0},
    {"3 x 3 dot", [] { Gui_Draw_Point(3, 15, 0, 2, 1); }, 9, 0},
    {"5 x 5 dot", [] { Gui_Draw_Point(5, 40, 0, 3, 1); }, 25, 0},
    {"7 x 7 dot", [] { Gui_Draw_Point(5, 55, 0, 4, 1); }, 49, 0},
    {"slanted line", [] { Gui_Draw_Line(5, 5, 30, 110, 0, 1, 0); }, 106, 0},
    {"level line", [] { Gui_Draw_Line(5, 30, 45, 30, 0, 1, 0); }, 41, 0},
    {"rectangle outline", [] { Gui_Draw_Rectangle(15, 5, 55, 45, 0, 0, 1); }, 160, 0},
    {"filled rectangle", [] { Gui_Draw_Rectangle(75, 5, 110, 30, 0, 1, 1); }, 900, 0},
    {"circle", [] { Gui_Draw_Circle(150, 25, 18, 0, 0, 1); }, 100, 0},
    {"red disc", [] { Gui_Draw_Circle(216, 25, 18, 255, 1, 1); }, 0, 1073},
};

using PageTest = DemoCanvasTest;

TEST_F(PageTest, ClearedPageIsWhite) {
  for (int i = 0; i < kPlaneBytes; ++i) {
    ASSERT_EQ(BWimage[i], 0xFF) << i;
    ASSERT_EQ(RWimage[i], 0xFF) << i;
  }
}

TEST_F(PageTest, EachShapeAloneMarksItsPixelCount) {
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    Gui_Clear(255);
    step.draw();
    EXPECT_EQ(ZeroBits(BWimage), step.black);
    EXPECT_EQ(ZeroBits(RWimage), step.red);
  }
}

TEST_F(PageTest, FirstDotIsASingleBit) {
  kSteps[0].draw();
  EXPECT_EQ(BWimage[3967], 0xBF);
  EXPECT_EQ(ZeroBits(BWimage), 1);
  EXPECT_EQ(ZeroBits(RWimage), 0);
}

TEST_F(PageTest, ShapesStayInTheirBoxes) {
  struct Box {
    int step;
    PixelSet box;
  };
  const Box boxes[] = {
      {4, Rect(4, 4, 29, 109)},  {5, Rect(4, 29, 44, 29)},   {6, Border(14, 4, 54, 44)},
      {7, Rect(74, 4, 109, 28)}, {8, Rect(131, 6, 167, 42)}, {9, Rect(197, 6, 233, 42)},
  };
  for (const Box& b : boxes) {
    SCOPED_TRACE(kSteps[b.step].what);
    Gui_Clear(255);
    kSteps[b.step].draw();
    const PixelSet marked = b.step == 9 ? RedPixels() : BlackPixels();
    EXPECT_EQ(Minus(marked, b.box), PixelSet{});
  }
  Gui_Clear(255);
  kSteps[4].draw();
  EXPECT_TRUE(IsBlack(4, 4));
  EXPECT_TRUE(IsBlack(29, 109));
}

TEST_F(PageTest, AllShapesTogether) {
  for (const Step& step : kSteps) {
    step.draw();
  }
  EXPECT_EQ(ZeroBits(BWimage), 1388);
  EXPECT_EQ(ZeroBits(RWimage), 1073);
  EXPECT_TRUE(PaddingIntact(BWimage));
  EXPECT_TRUE(PaddingIntact(RWimage));
  // No pixel is both black and red.
  const PixelSet black = BlackPixels();
  for (const Pixel& p : RedPixels()) {
    EXPECT_FALSE(black.contains(p)) << p;
  }
}

}  // namespace
}  // namespace gui_test

// The two paint modes on one page: where black meets red, the default lets red win on the
// glass, and GUI_PAINT_OVER shows the colour painted last.
#include <gtest/gtest.h>

#include "gui/epd_gui.h"
#include "tests/gui/canvas_support.h"

namespace gui_test {
namespace {

enum class Glass { kWhite, kBlack, kRed };

// What the panel shows for a logical pixel: red where the red bit is clear, else black where
// the black bit is, else white.
Glass GlassAt(int x, int y) {
  return IsRed(x, y) ? Glass::kRed : IsBlack(x, y) ? Glass::kBlack : Glass::kWhite;
}

class PaintTest : public DemoCanvasTest {
 protected:
  void TearDown() override { Gui_SetPaint(GUI_PAINT_OWN_PLANE); }
};

TEST_F(PaintTest, BothModesOnOnePage) {
  // Each half of the page: a red bar with a black square and a black character drawn over
  // it, and a black bar with a red disc over it. The left half in the default mode, the
  // right one in GUI_PAINT_OVER.
  struct Half {
    int32_t mode;
    int left;
    Glass black_over_red;
  };
  const Half halves[] = {{GUI_PAINT_OWN_PLANE, 0, Glass::kRed},
                         {GUI_PAINT_OVER, 125, Glass::kBlack}};
  const TestFont solid = SolidFont(7, 12);
  for (const Half& h : halves) {
    Gui_SetPaint(h.mode);
    Gui_ClearWindows(h.left, 10, h.left + 100, 30, GUI_RED);
    Gui_Draw_Rectangle(h.left + 11, 16, h.left + 21, 26, GUI_BLACK, GUI_FILLED, 1);
    Gui_Draw_Char(h.left + 40, 12, 'A', solid.font(), GUI_TRANSPARENT, GUI_BLACK);
    Gui_ClearWindows(h.left, 60, h.left + 100, 80, GUI_BLACK);
    Gui_Draw_Circle(h.left + 50, 71, 5, GUI_RED, GUI_FILLED, 1);
  }
  for (const Half& h : halves) {
    SCOPED_TRACE(h.mode);
    const bool over = h.mode == GUI_PAINT_OVER;
    EXPECT_EQ(GlassAt(h.left + 15, 20), h.black_over_red);  // the square
    EXPECT_EQ(GlassAt(h.left + 43, 17), h.black_over_red);  // the character
    EXPECT_EQ(GlassAt(h.left + 5, 20), Glass::kRed);        // the bar beside them
    EXPECT_EQ(IsRed(h.left + 15, 20), !over) << "over, black takes the red away";
    // Red over black shows red either way; over, it takes the black away too.
    EXPECT_EQ(GlassAt(h.left + 49, 70), Glass::kRed);
    EXPECT_EQ(IsBlack(h.left + 49, 70), !over);
    EXPECT_EQ(GlassAt(h.left + 5, 70), Glass::kBlack);
  }
}

TEST_F(PaintTest, WhiteClearsBothInksInEitherMode) {
  for (int32_t mode : {GUI_PAINT_OWN_PLANE, GUI_PAINT_OVER}) {
    SCOPED_TRACE(mode);
    Gui_SetPaint(mode);
    Gui_Clear(0);  // both planes all ink: red on the glass
    Gui_SetPixel(10, 20, GUI_WHITE);
    Gui_ClearWindows(30, 30, 40, 40, 256);
    EXPECT_EQ(GlassAt(10, 20), Glass::kWhite);
    EXPECT_EQ(GlassAt(35, 35), Glass::kWhite);
    EXPECT_EQ(GlassAt(11, 20), Glass::kRed);
  }
}

TEST_F(PaintTest, OtherModesChangeNothing) {
  Gui_SetPaint(GUI_PAINT_OVER);
  Gui_SetPaint(2);
  Gui_SetPaint(-1);
  Gui_ClearWindows(0, 0, 10, 10, GUI_RED);
  Gui_SetPixel(5, 5, GUI_BLACK);
  EXPECT_EQ(GlassAt(5, 5), Glass::kBlack);  // still over
  Gui_SetPaint(GUI_PAINT_OWN_PLANE);
  Gui_SetPixel(5, 5, GUI_RED);
  Gui_SetPixel(5, 5, GUI_BLACK);
  EXPECT_EQ(GlassAt(5, 5), Glass::kRed);
}

// Image_Init sets the canvas and leaves the paint mode as it was.
TEST_F(PaintTest, TheModeOutlastsImageInit) {
  Gui_SetPaint(GUI_PAINT_OVER);
  InitDemoCanvas();
  Gui_SetPixel(5, 5, GUI_RED);
  Gui_SetPixel(5, 5, GUI_BLACK);
  EXPECT_EQ(GlassAt(5, 5), Glass::kBlack);
}

}  // namespace
}  // namespace gui_test

#include "demo/page.h"

#include "gui/epd_gui.h"

namespace {

constexpr int kCentred = 1;  // dot style: a square centred on the point
constexpr int kSolid = 0;    // line style
constexpr int kOutline = 0;  // fill selector
constexpr int kFilled = 1;

}  // namespace

void demo_draw_page_shapes(void) {
  Gui_Clear(0xFF);

  // Dots of growing size: 1, 3, 5 and 7 pixels square.
  Gui_Draw_Point(3, 1, GUI_BLACK, 1, kCentred);
  Gui_Draw_Point(3, 15, GUI_BLACK, 2, kCentred);
  Gui_Draw_Point(5, 40, GUI_BLACK, 3, kCentred);
  Gui_Draw_Point(5, 55, GUI_BLACK, 4, kCentred);

  Gui_Draw_Line(5, 5, 30, 110, GUI_BLACK, 1, kSolid);
  Gui_Draw_Line(5, 30, 45, 30, GUI_BLACK, 1, kSolid);

  Gui_Draw_Rectangle(15, 5, 55, 45, GUI_BLACK, kOutline, 1);
  Gui_Draw_Rectangle(75, 5, 110, 30, GUI_BLACK, kFilled, 1);

  Gui_Draw_Circle(150, 25, 18, GUI_BLACK, kOutline, 1);
  Gui_Draw_Circle(216, 25, 18, GUI_RED, kFilled, 1);
}

void demo_draw_page(void) {
  demo_draw_page_shapes();

  Gui_Draw_Str(20, 50, "abcdefg", &Font12, GUI_TRANSPARENT, GUI_BLACK);
  Gui_Draw_Str(100, 50, "ABCabc012345", &Font16, GUI_TRANSPARENT, GUI_BLACK);
  Gui_Draw_Str(40, 70, "2.13\" E-Paper", &Font20, GUI_TRANSPARENT, GUI_RED);
  Gui_Draw_Str(60, 95, "PLUMWAVES", &Font24, GUI_TRANSPARENT, GUI_RED);
}

/*
 * Draws a fixed page of shapes and text on the current canvas. The strings must follow the shapes,
 * whose step begins with a clear that would wipe them.
 */
#include "bench/gui/page.h"

#include "fonts/fonts.h"
#include "gui/epd_gui.h"

namespace bench_gui {

void DrawPageShapes() {
  Gui_Clear(255);
  Gui_Draw_Point(3, 1, 0, 1, 1);
  Gui_Draw_Point(3, 15, 0, 2, 1);
  Gui_Draw_Point(5, 40, 0, 3, 1);
  Gui_Draw_Point(5, 55, 0, 4, 1);
  Gui_Draw_Line(5, 5, 30, 110, 0, 1, 0);
  Gui_Draw_Line(5, 30, 45, 30, 0, 1, 0);
  Gui_Draw_Rectangle(15, 5, 55, 45, 0, 0, 1);
  Gui_Draw_Rectangle(75, 5, 110, 30, 0, 1, 1);
  Gui_Draw_Circle(150, 25, 18, 0, 0, 1);
  Gui_Draw_Circle(216, 25, 18, 255, 1, 1);
}

void DrawPage() {
  DrawPageShapes();
  Gui_Draw_Str(20, 50, "abcdefg", &Font12, 255, 0);
  Gui_Draw_Str(100, 50, "ABCabc012345", &Font16, 255, 0);
  Gui_Draw_Str(40, 70, "2.13\" E-Paper", &Font20, 255, 255);
  // Glyphs 24 rows high starting at 95 reach about 119, just inside 122 rows.
  Gui_Draw_Str(60, 95, "PLUMWAVES", &Font24, 255, 255);
}

}  // namespace bench_gui

/*
 * Composes the demo page in canvas memory, shapes first and then text. Nothing here reaches the
 * panel: the caller sends the finished planes afterwards.
 */
#include "demo/page.h"

#include "gui/epd_gui.h"

void demo_draw_page_shapes(void) {
  Gui_Clear(0xFF);

  // Dots of growing size: 1, 3, 5 and 7 pixels square.
  Gui_Draw_Point(3, 1, GUI_BLACK, 1, GUI_DOT_CENTRED);
  Gui_Draw_Point(3, 15, GUI_BLACK, 2, GUI_DOT_CENTRED);
  Gui_Draw_Point(5, 40, GUI_BLACK, 3, GUI_DOT_CENTRED);
  // The side is twice the size less one: 2 * 4 - 1 = 7 pixels.
  Gui_Draw_Point(5, 55, GUI_BLACK, 4, GUI_DOT_CENTRED);

  Gui_Draw_Line(5, 5, 30, 110, GUI_BLACK, 1, GUI_LINE_SOLID);
  Gui_Draw_Line(5, 30, 45, 30, GUI_BLACK, 1, GUI_LINE_SOLID);

  Gui_Draw_Rectangle(15, 5, 55, 45, GUI_BLACK, GUI_OUTLINE, 1);
  Gui_Draw_Rectangle(75, 5, 110, 30, GUI_BLACK, GUI_FILLED, 1);

  Gui_Draw_Circle(150, 25, 18, GUI_BLACK, GUI_OUTLINE, 1);
  // The rightmost shape: 216 + 18 = 234, within the 250 pixels of the landscape page's long side.
  Gui_Draw_Circle(216, 25, 18, GUI_RED, GUI_FILLED, 1);
}

void demo_draw_page(void) {
  // Has to come before the strings, because it clears the canvas.
  demo_draw_page_shapes();

  Gui_Draw_Str(20, 50, "abcdefg", &Font12, GUI_TRANSPARENT, GUI_BLACK);
  Gui_Draw_Str(100, 50, "ABCabc012345", &Font16, GUI_TRANSPARENT, GUI_BLACK);
  Gui_Draw_Str(40, 70, "2.13\" E-Paper", &Font20, GUI_TRANSPARENT, GUI_RED);
  Gui_Draw_Str(60, 95, "PLUMWAVES", &Font24, GUI_TRANSPARENT, GUI_RED);
}

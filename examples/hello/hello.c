/* A page drawn at run time: a frame, a red disc and a word, shown with one full refresh. */
#include "epaper213/epd/2in13_epd.h"
#include "epaper213/gui/epd_gui.h"

int main(void) {
  /* The board library, the panel's lines and its SPI channel: once, first. */
  EPD_GPIO_Init();
  /* The canvas: both planes, turned to the landscape view of 250 x 122 pixels. */
  Image_Init(BWimage, EPD_WIDTH, EPD_HEIGHT, 270, 255);
  Image_Init(RWimage, EPD_WIDTH, EPD_HEIGHT, 270, 255);
  /* Wake the panel for a canvas. */
  EPD_HW_Init_GUI();

  Gui_Clear(0xFF); /* a white page */
  Gui_Draw_Rectangle(10, 10, 120, 60, GUI_BLACK, GUI_OUTLINE, 2);
  Gui_Draw_Circle(180, 60, 30, GUI_RED, GUI_FILLED, 1);
  Gui_Draw_Str(16, 24, "Hello", &Font20, GUI_TRANSPARENT, GUI_BLACK);

  /* Both planes to the panel and a full refresh, then sleep until the next initialisation. */
  EPD_Display(BWimage, RWimage);
  EPD_DeepSleep();
  return 0;
}

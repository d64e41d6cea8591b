/*
 * Runs the demo as a fixed sequence of stages over one panel. Each stage initialises the panel for
 * the kind of transfer it makes, sends its pictures and then pauses. All but the counter end in
 * deep sleep, so a stage relies on the reset pulse in the next initialisation to wake the panel.
 * The board link has to be set up once before any of them.
 */
#include "demo/demo.h"

#include <cstdint>
#include <cstdio>

#include "board/board.h"
#include "demo/clock.h"
#include "demo/page.h"
#include "demo/pictures/pictures.h"
#include "epd/2in13_epd.h"
#include "gui/epd_gui.h"

namespace {

constexpr unsigned kPicturePauseMs = 2000;
constexpr unsigned kClockStepPauseMs = 100;
constexpr unsigned kBlankPauseMs = 3000;
// Units of delay_xms, not milliseconds: 3000 * 12000 = 36 million loop passes, so the length
// depends on the processor.
constexpr std::uint32_t kDrawingPauseUnits = 3000;
constexpr unsigned kClosingPauseMs = 2000;

// The drawing page is landscape: the canvas is the panel's planes turned by 270 degrees.
constexpr std::uint16_t kLandscape = 270;
constexpr std::uint16_t kCanvasColour = 255;  // kept in the canvas record, read by nothing

// The driver sends the black memory only and triggers one refresh for all five windows, so the
// digits change together.
void show_clock(std::uint8_t minute_tens, std::uint8_t minute_units, std::uint8_t second_tens,
                std::uint8_t second_units) {
  EPD_Window w[DEMO_CLOCK_WINDOWS];
  demo_clock_windows(minute_tens, minute_units, second_tens, second_units, w);
  EPD_Dis_Part_myself(w[0].x_start, w[0].y_start, w[0].part_data,  //
                      w[1].x_start, w[1].y_start, w[1].part_data,  //
                      w[2].x_start, w[2].y_start, w[2].part_data,  //
                      w[3].x_start, w[3].y_start, w[3].part_data,  //
                      w[4].x_start, w[4].y_start, w[4].part_data,  //
                      DEMO_CLOCK_GLYPH_ROWS, DEMO_CLOCK_GLYPH_COLUMNS);
}

// A full initialisation, a white screen and deep sleep.
void blank_panel() {
  EPD_HW_Init();
  EPD_WhiteScreen_White();
  EPD_DeepSleep();
}

}  // namespace

void demo_fast_picture_stage(void) {
  EPD_HW_Init_Fast();
  // This fill ends in the full refresh even after the fast initialisation; only the picture after
  // it uses the fast one.
  EPD_WhiteScreen_White();
  EPD_WhiteScreen_ALL_Fast(gImage_0, gImage_1);
  EPD_DeepSleep();
  delay(kPicturePauseMs);
}

void demo_full_picture_stage(void) {
  EPD_HW_Init();
  EPD_WhiteScreen_ALL(gImage_2, gImage_3);
  EPD_DeepSleep();
  delay(kPicturePauseMs);
}

// Counts 00:00 to 00:10, one partial refresh per value; the panel stays awake after it.
void demo_counter_stage(void) {
  EPD_HW_Init();
  // Must precede the first window: it loads both memories with the black base picture, which the
  // partial refreshes are compared against.
  EPD_SetRAMValue_BaseMap(gImage_basemap0, gImage_basemap1);
  for (std::uint8_t minute_tens = 0; minute_tens <= 5; ++minute_tens) {
    for (std::uint8_t minute_units = 0; minute_units <= 9; ++minute_units) {
      for (std::uint8_t second_tens = 0; second_tens <= 5; ++second_tens) {
        for (std::uint8_t second_units = 0; second_units <= 9; ++second_units) {
          show_clock(minute_tens, minute_units, second_tens, second_units);
          delay(kClockStepPauseMs);
          // First true at 00:10, the eleventh value, with both minute digits still 0. The test
          // follows the drawing and the pause, so that last value is shown too.
          if (minute_units == 0 && second_tens == 1 && second_units == 0) {
            return;
          }
        }
      }
    }
  }
}

void demo_blank_stage(void) {
  blank_panel();
  delay(kBlankPauseMs);
}

void demo_drawing_stage(void) {
  std::printf("NewImage:BlackImage and RedImage\r\n");
  // Both planes get the same size and rotation, so that a page coordinate means the same pixel in
  // black and in red.
  Image_Init(BWimage, EPD_WIDTH, EPD_HEIGHT, kLandscape, kCanvasColour);
  Image_Init(RWimage, EPD_WIDTH, EPD_HEIGHT, kLandscape, kCanvasColour);
  // Sets the address order EPD_Display relies on: byte columns upwards and rows from 249 down.
  // After EPD_HW_Init the same planes would land in another orientation.
  EPD_HW_Init_GUI();
  demo_draw_page();
  EPD_Display(BWimage, RWimage);
  EPD_DeepSleep();
  delay_xms(kDrawingPauseUnits);
}

void demo_closing_stage(void) {
  blank_panel();
  delay(kClosingPauseMs);
}

int demo_main(void) {
  std::printf("2.13inch epaper demo\r\n");
  // A failed library set-up is only printed by this call, so the stages run regardless.
  EPD_GPIO_Init();
  demo_fast_picture_stage();
  demo_full_picture_stage();
  demo_counter_stage();
  demo_blank_stage();
  demo_drawing_stage();
  demo_closing_stage();
  std::printf("end\n");
  return 0;
}

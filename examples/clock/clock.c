/* A clock: the time of day, HH:MM:SS, rewritten in a window once a second for a minute.
 *
 *   clock            starts at the local time
 *   clock 12:34:50   starts at the time given
 *
 * A full refresh takes the panel about 15 s and flashes it; a partial refresh drives only
 * the pixels of a window that change, in under half a second. So the clock lays its page
 * down once as the base map, then sends the window with the time for each second. */
#define _POSIX_C_SOURCE 199309L /* clock_gettime */

#include <stdio.h>
#include <time.h>

#include "epaper213/board/board.h"
#include "epaper213/epd/2in13_epd.h"
#include "epaper213/gui/epd_gui.h"

enum {
  SECONDS_SHOWN = 60,
  SECOND_MS = 1000,
  SECONDS_PER_DAY = 24 * 60 * 60,
  TIME_CELLS = 7, /* Gui_draw_time's HH:MM:SS: its colons take less than a cell */
  /* Where the time goes, in the landscape view. A window lies in whole bytes of the panel's
   * 122-pixel axis, and the page's row y is the panel's pixel column y + EPD_ROW_PADDING:
   * a window's top is a multiple of 8 less the padding (50 = 56 - 6). */
  TIME_LEFT = 65,
  TIME_TOP = 50,
  /* The base map and the windows take the planes laid out with page pixel (x, y) at plane
   * row x, pixel column y: the canvas turned by 90 degrees. */
  PANEL_LAYOUT = 90
};

/* Seconds since midnight from "HH:MM:SS", or the local time without an argument; -1 for
 * anything else. */
static long start_time(int argc, char** argv) {
  int hours, minutes, seconds;
  char extra;
  if (argc == 1) {
    const time_t now = time(NULL);
    const struct tm* local = localtime(&now);
    return local->tm_hour * 3600L + local->tm_min * 60L + local->tm_sec;
  }
  if (argc != 2 || sscanf(argv[1], "%d:%d:%d%c", &hours, &minutes, &seconds, &extra) != 3 ||
      hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59) {
    return -1;
  }
  return hours * 3600L + minutes * 60L + seconds;
}

/* Milliseconds on the monotonic clock, which no change of the time of day moves. */
static long now_ms(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000L + now.tv_nsec / 1000000L;
}

/* The window's size: in the landscape view as wide as the time and as high as the font. */
static uint16_t time_width(void) {
  return TIME_CELLS * Font24.width;
}

/* The page around the clock: a title and a frame, with the window itself left white. */
static void draw_page(void) {
  const int right = TIME_LEFT + time_width();
  const int bottom = TIME_TOP + Font24.height;
  Image_Init(BWimage, EPD_WIDTH, EPD_HEIGHT, PANEL_LAYOUT, 255);
  Gui_Clear(0xFF);
  Gui_Draw_Str(TIME_LEFT, 12, "Clock", &Font16, GUI_TRANSPARENT, GUI_RED);
  /* Shapes count from 1: this frame runs 6 pixels clear of the window. */
  Gui_Draw_Rectangle(TIME_LEFT - 6, TIME_TOP - 6, right + 7, bottom + 7, GUI_BLACK, GUI_OUTLINE, 2);
}

/* The window: the time in Font24 on a white canvas of the window's own size. */
static void draw_time(long seconds_of_day) {
  GuiTime time = {0};
  time.hour = (uint8_t)(seconds_of_day / 3600);
  time.minute = (uint8_t)(seconds_of_day / 60 % 60);
  time.second = (uint8_t)(seconds_of_day % 60);
  Image_Init(BWimage, Font24.height, time_width(), PANEL_LAYOUT, 255);
  Gui_Clear(0xFF);
  /* Transparent: the cells overlap at the colons, and a painted background would cut the
   * digits beside them. */
  Gui_draw_time(0, 0, &time, &Font24, GUI_TRANSPARENT, GUI_BLACK);
}

int main(int argc, char** argv) {
  const long start = start_time(argc, argv);
  if (start < 0) {
    fprintf(stderr, "usage: clock [HH:MM:SS]\n");
    return 2;
  }
  EPD_GPIO_Init();

  /* The full initialisation, and the page as the base map that partial refreshes start from. */
  EPD_HW_Init();
  draw_page();
  EPD_SetRAMValue_BaseMap(BWimage, RWimage);

  for (long second = 0; second < SECONDS_SHOWN; ++second) {
    const EPD_Window window = {TIME_TOP + EPD_ROW_PADDING, TIME_LEFT, BWimage};
    const long step_began = now_ms();
    draw_time((start + second) % SECONDS_PER_DAY);
    /* Synced: the window goes into the red memory too, where the panel's controller looks
     * for the picture it shows, so the next second's digits leave nothing behind. */
    EPD_Dis_Part_Synced(&window, 1, time_width(), Font24.height);
    /* The refresh took part of this second; wait out the rest. */
    const long spent = now_ms() - step_began;
    if (spent < SECOND_MS) {
      delay((unsigned)(SECOND_MS - spent));
    }
  }
  EPD_DeepSleep();
  return 0;
}

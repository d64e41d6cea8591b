/* A dashboard: the time to the minute, a counter and a red alarm flag, shown through the
 * refresh policy. Each run shows the page once, so run it once a minute (cron, a timer, a
 * script); the policy sends nothing when nothing changed, partial refreshes of what did,
 * and a full refresh when the flag goes up or down and every so often.
 *
 *   dashboard STATE COUNT [ALARM]
 *
 *   STATE  the file where the policy keeps what the panel shows from one run to the next
 *   COUNT  the number on the counter (messages waiting, say), 0 to 99999
 *   ALARM  HH:MM: the red flag is up from then for five minutes
 *
 * The time is the board's clock (board_time_ms), as local time: on the emulated board,
 * EPD_SIM_CLOCK, which lets a script step through the day. */
#define _POSIX_C_SOURCE 200112L /* localtime_r */

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include "epaper213/board/board.h"
#include "epaper213/epd/2in13_epd.h"
#include "epaper213/epd/refresh_policy.h"
#include "epaper213/epd/shown_file.h"
#include "epaper213/gui/epd_gui.h"

enum {
  ALARM_MINUTES = 5,
  MINUTES_PER_DAY = 24 * 60,
  COUNT_MOST = 99999,
  /* The policy and the converter take the planes with page pixel (x, y) at plane row x,
   * pixel column y: the canvas turned by 90 degrees. */
  PANEL_LAYOUT = 90
};

/* Minutes since midnight from "HH:MM"; -1 for anything else. */
static int parse_time(const char* text) {
  int hours, minutes;
  char extra;
  if (sscanf(text, "%d:%d%c", &hours, &minutes, &extra) != 2 || hours < 0 || hours > 23 ||
      minutes < 0 || minutes > 59) {
    return -1;
  }
  return hours * 60 + minutes;
}

/* The number on the counter; -1 for anything but a whole number from 0 to COUNT_MOST. */
static long parse_count(const char* text) {
  char* end;
  const long count = strtol(text, &end, 10);
  return *text == '\0' || *end != '\0' || count < 0 || count > COUNT_MOST ? -1 : count;
}

/* The board's time of day, to the minute, as local time. */
static int minute_of_day(void) {
  const time_t now = (time_t)(board_time_ms() / 1000);
  struct tm local;
  localtime_r(&now, &local);
  return local.tm_hour * 60 + local.tm_min;
}

/* Whether the flag is up: from the alarm's minute for ALARM_MINUTES, across midnight too. */
static int alarm_up(int now, int alarm) {
  return alarm >= 0 && (now - alarm + MINUTES_PER_DAY) % MINUTES_PER_DAY < ALARM_MINUTES;
}

/* The page: a title, the time, the counter, and the flag when it is up. */
static void draw_page(int now, long count, int flag) {
  char text[16];
  Image_Init(BWimage, EPD_WIDTH, EPD_HEIGHT, PANEL_LAYOUT, 255);
  Gui_Clear(0xFF);
  Gui_Draw_Str(8, 6, "Dashboard", &Font16, GUI_TRANSPARENT, GUI_BLACK);
  Gui_Draw_Line(1, 26, 250, 26, GUI_BLACK, 1, GUI_LINE_SOLID);
  snprintf(text, sizeof text, "%02d:%02d", now / 60, now % 60);
  Gui_Draw_Str(8, 40, text, &Font24, GUI_TRANSPARENT, GUI_BLACK);
  Gui_Draw_Str(140, 34, "Count", &Font12, GUI_TRANSPARENT, GUI_BLACK);
  snprintf(text, sizeof text, "%ld", count);
  Gui_Draw_Str(140, 50, text, &Font24, GUI_TRANSPARENT, GUI_BLACK);
  if (flag) {
    /* Shapes count from 1: the flag's top-left pixel is (8, 88). */
    Gui_Draw_Rectangle(9, 89, 120, 116, GUI_RED, GUI_FILLED, 1);
    Gui_Draw_Str(24, 94, "ALARM", &Font20, GUI_TRANSPARENT, GUI_WHITE);
  }
}

int main(int argc, char** argv) {
  const long count = argc >= 3 ? parse_count(argv[2]) : -1;
  const int alarm = argc == 4 ? parse_time(argv[3]) : -1;
  if (argc < 3 || argc > 4 || count < 0 || (argc == 4 && alarm < 0)) {
    fprintf(stderr, "usage: dashboard STATE COUNT [ALARM]\n");
    return 2;
  }
  const char* state = argv[1];
  char problem[256];
  /* What the panel showed after the last run. Until this run saves its own, the file says
   * nothing is known: a run that stops half way leaves a full refresh to the next. */
  const int loaded = EPD_Shown_Load(state, problem, sizeof problem);
  if (loaded == EPD_SHOWN_FILE_NOT_KEPT) {
    fprintf(stderr, "dashboard: cannot keep %s: %s\n", state, problem);
    return 1;
  }
  if (loaded == EPD_SHOWN_FILE_REFUSED) {
    fprintf(stderr, "dashboard: %s is refused (%s); the panel gets a full refresh\n", state,
            problem);
  }
  EPD_GPIO_Init();

  const int now = minute_of_day();
  draw_page(now, count, alarm_up(now, alarm));
  EPD_Update_Report report;
  EPD_Display_Changes(BWimage, RWimage, NULL, &report); /* the default policy */
  if (report.refresh == EPD_REFRESH_FULL || report.refresh == EPD_REFRESH_PARTIAL) {
    EPD_DeepSleep();
  }

  char line[512];
  EPD_Describe_Update(&report, line, sizeof line);
  printf("%02d:%02d %s\n", now / 60, now % 60, line);
  if (EPD_Shown_Save(state, problem, sizeof problem) != 0) {
    fprintf(stderr, "dashboard: cannot keep %s: %s\n", state, problem);
    return 1;
  }
  return 0;
}

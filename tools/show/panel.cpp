// What epd-show sends the panel, through the driver alone.
#include "tools/show/panel.h"

#include "board/board.h"
#include "epd/2in13_epd.h"

namespace epdshow {

// The board library's set-up, asked first so that a failure stops the run before anything
// goes to the panel; the driver's own set-up asks again and carries on either way.
int board_setup() {
  return wiringPiSetup();
}

void show_planes(const epdimg::Planes& planes, bool fast) {
  EPD_GPIO_Init();
  put_planes(planes, fast);
}

void show_window(const PanelWindow& window) {
  EPD_GPIO_Init();
  put_window(window);
}

// A whole picture. The full refresh goes through the base-map transfer, which also leaves
// the picture in the red memory as the previous picture of later partial refreshes.
void put_planes(const epdimg::Planes& planes, bool fast) {
  if (fast) {
    EPD_HW_Init_Fast();
    EPD_WhiteScreen_ALL_Fast(planes.black.data(), planes.red.data());
  } else {
    EPD_HW_Init();
    EPD_SetRAMValue_BaseMap(planes.black.data(), planes.red.data());
  }
  EPD_DeepSleep();
}

// A window onto what the panel holds, synced so that the next window compares against it.
void put_window(const PanelWindow& window) {
  EPD_HW_Init();
  const EPD_Window place = {window.x_start, window.y_start, window.bytes.data()};
  EPD_Dis_Part_Synced(&place, 1, window.rows, window.columns);
  EPD_DeepSleep();
}

}  // namespace epdshow

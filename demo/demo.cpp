#include "demo/demo.h"

#include <cstdio>

#include "board/board.h"
#include "epd/2in13_epd.h"

namespace {

constexpr unsigned kBlankPauseMs = 3000;
constexpr unsigned kClosingPauseMs = 2000;

// A full initialisation, a white screen and deep sleep.
void blank_panel() {
  EPD_HW_Init();
  EPD_WhiteScreen_White();
  EPD_DeepSleep();
}

}  // namespace

void demo_blank_stage(void) {
  blank_panel();
  delay(kBlankPauseMs);
}

void demo_closing_stage(void) {
  blank_panel();
  delay(kClosingPauseMs);
}

int demo_main(void) {
  std::printf("2.13inch epaper demo\r\n");
  EPD_GPIO_Init();
  demo_blank_stage();
  demo_closing_stage();
  std::printf("end\n");
  return 0;
}

/* The public headers compile as C, included by their installed names: the driver, the
 * drawing library, the refresh policy, the fonts and the board calls are usable from C
 * programs; so are the demo's own headers. */
#include "demo/demo.h"
#include "demo/page.h"
#include "demo/pictures/pictures.h"
#include "epaper213/board/board.h"
#include "epaper213/epd/2in13_epd.h"
#include "epaper213/epd/refresh_policy.h"
#include "epaper213/epd/shown_file.h"
#include "epaper213/fonts/fonts.h"
#include "epaper213/gui/epd_gui.h"
#include "epaper213/panel/facts.h"

int c_headers_font12_width(void) {
  return Font12.width + EPD_WIDTH - 122 + PIN_BUSY - 5;
}

/* The policy's defaults initialise its struct in C. */
unsigned c_headers_policy_full_every(void) {
  const EPD_Policy policy = EPD_POLICY_DEFAULTS;
  return policy.full_every;
}

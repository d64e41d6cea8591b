/* The public headers compile as C, included by their installed names: the driver, the
 * drawing library, the fonts and the board calls are usable from C programs; so are the
 * demo's own headers. */
#include "demo/demo.h"
#include "demo/page.h"
#include "demo/pictures/pictures.h"
#include "epaper213/board/board.h"
#include "epaper213/epd/2in13_epd.h"
#include "epaper213/fonts/fonts.h"
#include "epaper213/gui/epd_gui.h"
#include "epaper213/panel/facts.h"

int c_headers_font12_width(void) {
  return Font12.width + EPD_WIDTH - 122 + PIN_BUSY - 5;
}

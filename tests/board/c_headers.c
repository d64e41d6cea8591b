/* The public headers compile as C: the driver, the drawing library, the fonts, the board
 * calls and the demo's pictures are usable from C programs. */
#include "board/board.h"
#include "demo/demo.h"
#include "demo/page.h"
#include "demo/pictures/pictures.h"
#include "epd/2in13_epd.h"
#include "fonts/fonts.h"
#include "gui/epd_gui.h"

int c_headers_font12_width(void) {
  return Font12.width + EPD_WIDTH - 122 + PIN_BUSY - 5;
}

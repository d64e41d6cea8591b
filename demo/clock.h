/* The counter stage's clock on the panel: five windows of one size, from the right of the
 * panel's long axis to its left the units of seconds, the tens of seconds, the colon, the
 * units and the tens of minutes, each showing one of the glyphs of demo/pictures. */
#ifndef EPD_DEMO_CLOCK_H
#define EPD_DEMO_CLOCK_H

#include <stdint.h>

#include "epd/2in13_epd.h"

#ifdef __cplusplus
extern "C" {
#endif

#define DEMO_CLOCK_WINDOWS 5
#define DEMO_CLOCK_GLYPH_ROWS 32
#define DEMO_CLOCK_GLYPH_COLUMNS 64

/* The five windows of the clock showing minutes:seconds as four digits, in the order above,
 * placed as the demo gives them to EPD_Dis_Part_myself (whose rows start one above each
 * y_start). */
void demo_clock_windows(uint8_t minute_tens, uint8_t minute_units, uint8_t second_tens,
                        uint8_t second_units, EPD_Window windows[DEMO_CLOCK_WINDOWS]);

#ifdef __cplusplus
}
#endif

#endif /* EPD_DEMO_CLOCK_H */

// The drawing rules pixel by pixel, written out again as plainly as they read, for the
// tests and the drawing fuzzer to hold the library against: every shape a walk of single
// pixels through rotation and mirror, nothing shared with the library but the canvas
// record and the fonts. Plain C++ with no test framework, so that the fuzzer links it too.
#ifndef EPD_TESTS_GUI_REFERENCE_DRAWING_H
#define EPD_TESTS_GUI_REFERENCE_DRAWING_H

#include <cstddef>
#include <cstdint>

#include "gui/epd_gui.h"

namespace gui_reference {

// Where the reference draws: its own pair of planes, laid out as the canvas's, under the
// geometry of a canvas record.
struct Canvas {
  GuiImage image;
  uint8_t* black;
  uint8_t* red;
  bool paint_over = false;  // black also sets the red bit, red also the black bit
};

void set_pixel(const Canvas& c, uint16_t x, uint16_t y, uint16_t colour);
void clear_windows(const Canvas& c, uint16_t x_start, uint16_t y_start, uint16_t x_end,
                   uint16_t y_end, uint16_t colour);
void point(const Canvas& c, uint16_t x, uint16_t y, uint16_t colour, uint32_t dot_size,
           int32_t dot_style);
void line(const Canvas& c, uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end,
          uint16_t colour, uint32_t line_width, int32_t line_style);
void rectangle(const Canvas& c, uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end,
               uint16_t colour, int32_t fill, uint32_t line_width);
// As Gui_Draw_Circle draws, without its console line; a fill other than 1 is an outline.
void circle(const Canvas& c, uint16_t x_center, uint16_t y_center, uint16_t radius, uint16_t colour,
            int32_t fill, uint32_t line_width);

// As Gui_Draw_Char draws, every pixel of the cell on its own: ink in the foreground, paper
// in the background unless that is 255.
void character(const Canvas& c, uint16_t x, uint16_t y, uint8_t code, const FontRecord& font,
               uint16_t background, uint16_t foreground);

}  // namespace gui_reference

#endif  // EPD_TESTS_GUI_REFERENCE_DRAWING_H

/* The drawing library: a canvas of two one-bit planes (black and red) with rotation and
 * mirroring, and the shapes and text drawn on it. Plain functions over global state. */
#ifndef EPD_GUI_EPD_GUI_H
#define EPD_GUI_EPD_GUI_H

#include <stdint.h>

#include "epaper213/fonts/fonts.h"
#include "epaper213/panel/facts.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Colour values. 0 and 255 are the only special values: every other value is white. */
enum {
  GUI_BLACK = 0,
  GUI_WHITE = 1,
  GUI_RED = 255,
  GUI_TRANSPARENT = 255 /* as a text background: leave paper pixels untouched */
};

/* Paint modes of Gui_SetPaint. GUI_PAINT_OWN_PLANE, the default: each ink marks its own
 * plane only (black clears the black bit, red the red bit); where both bits are clear the
 * panel shows red, so black drawn over red stays red. GUI_PAINT_OVER: each ink also takes
 * the other away (black sets the red bit, red the black bit), so the colour painted last is
 * the one the panel shows. White sets both bits in either mode. */
enum { GUI_PAINT_OWN_PLANE = 0, GUI_PAINT_OVER = 1 };

/* Dot styles of Gui_Draw_Point: a square of side 2n - 1 centred on the point, or one of
 * side n grown right and down from it (any value but GUI_DOT_CENTRED). */
enum { GUI_DOT_FROM_CORNER = 0, GUI_DOT_CENTRED = 1 };

/* Line styles of Gui_Draw_Line: every position, or every third (any other value draws
 * nothing). */
enum { GUI_LINE_SOLID = 0, GUI_LINE_DOTTED = 1 };

/* Fill selectors of Gui_Draw_Rectangle and Gui_Draw_Circle; both take every value but
 * GUI_FILLED as an outline. */
enum { GUI_OUTLINE = 0, GUI_FILLED = 1 };

/* Each canvas plane is a plane bitmap of the panel's size. */
enum { GUI_PLANE_BYTES = EPD_PLANE_BYTES };

typedef struct {
  uint8_t* data;         /* target of Gui_DrawBitMap */
  uint16_t width;        /* logical width, after rotation */
  uint16_t height;       /* logical height, after rotation */
  uint16_t plane_width;  /* pixel columns of a plane */
  uint16_t plane_height; /* pixel rows of a plane */
  uint16_t colour;       /* as given to Image_Init; read by nothing */
  uint16_t rotate;       /* 0, 90, 180 or 270 degrees */
  uint16_t mirror;       /* 0 none, 1 columns reversed, 2 rows reversed, 3 both */
  uint16_t row_bytes;    /* bytes per plane row */
  uint16_t row_count;    /* plane rows */
} GuiImage;

typedef struct {
  uint16_t year; /* the four leading bytes: not drawn */
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
} GuiTime;

extern GuiImage Image;
extern uint8_t BWimage[GUI_PLANE_BYTES];
extern uint8_t RWimage[GUI_PLANE_BYTES];

/* Canvas and pixels. A geometry whose rows do not fit in a plane (row bytes x rows above
 * GUI_PLANE_BYTES) is ignored by Image_Init: the record keeps its previous values. */
void Image_Init(uint8_t* image, uint16_t width, uint16_t height, uint16_t rotate, uint16_t colour);
void Gui_SelectImage(uint8_t* image);
void Gui_SetRotate(uint16_t rotate);
void Gui_SetMirror(uint8_t mirror);
/* The paint mode of every later pixel, shape and character, until it is set again (Image_Init
 * leaves it); any value but the two modes changes nothing. */
void Gui_SetPaint(int32_t mode);
void Gui_SetPixel(uint16_t x, uint16_t y, uint16_t colour);
void Gui_Clear(uint16_t colour);
void Gui_ClearWindows(uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end,
                      uint16_t colour);
void Gui_DrawBitMap(const uint8_t* bitmap);

/* Shapes: positions count from 1. A centred point of size 0 draws nothing; a circle with a
 * fill other than 1 is an outline, as a rectangle is. */
void Gui_Draw_Point(uint16_t x, uint16_t y, uint16_t colour, uint32_t dot_size, int32_t dot_style);
void Gui_Draw_Line(uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end,
                   uint16_t colour, uint32_t line_width, int32_t line_style);
void Gui_Draw_Rectangle(uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end,
                        uint16_t colour, int32_t fill, uint32_t line_width);
void Gui_Draw_Circle(uint16_t x_center, uint16_t y_center, uint16_t radius, uint16_t colour,
                     int32_t fill, uint32_t line_width);

/* Text: positions count from 0 and name the top-left pixel of the first cell. A code without
 * a glyph (below 32, above 126) is an empty cell: nothing on a background of 255, the cell in
 * the background colour otherwise. Gui_Draw_Num draws 0 as "0" and a negative number with a
 * minus sign; Gui_draw_time draws each field modulo 100. */
void Gui_Draw_Char(uint16_t x, uint16_t y, uint8_t character, const FontRecord* font,
                   uint16_t background, uint16_t foreground);
void Gui_Draw_Str(uint16_t x_start, uint16_t y_start, const char* text, const FontRecord* font,
                  uint16_t background, uint16_t foreground);
void Gui_Draw_Num(uint16_t x, uint16_t y, int32_t number, const FontRecord* font,
                  uint16_t background, uint16_t foreground);
void Gui_draw_time(uint16_t x, uint16_t y, const GuiTime* time, const FontRecord* font,
                   uint16_t background, uint16_t foreground);

#ifdef __cplusplus
}
#endif

#endif /* EPD_GUI_EPD_GUI_H */

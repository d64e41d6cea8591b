#include "gui/epd_gui.h"

#include <stdio.h>
#include <string.h>

#include <bit>

GuiImage Image;
uint8_t BWimage[GUI_PLANE_BYTES];
uint8_t RWimage[GUI_PLANE_BYTES];

namespace {

// Colour values with a meaning of their own; every other value is white.
constexpr uint16_t kBlack = GUI_BLACK;
constexpr uint16_t kRed = GUI_RED;

constexpr uint32_t kDotEvery = 3;  // a dotted line plots every third position

constexpr uint8_t kFirstGlyph = 32;
constexpr uint8_t kLastGlyph = 126;
constexpr char kDigits[] = "0123456789";
constexpr char kColon = ':';
constexpr char kMinus = '-';

bool valid_rotate(uint16_t rotate) {
  return rotate == 0 || rotate == 90 || rotate == 180 || rotate == 270;
}

uint16_t row_bytes_for(uint16_t width) {
  return width / 8 + (width % 8 != 0 ? 1 : 0);
}

// Where a logical pixel lands on the plane: x and y trade places, and the plane columns or
// rows run backwards.
constexpr int kSwapAxes = 1;
constexpr int kReverseColumns = 2;
constexpr int kReverseRows = 4;

// The placement for each quarter turn, indexed by rotate / 64, which tells 0, 90, 180 and
// 270 apart: (x, y), (plane_width - 1 - y, x), (plane_width - 1 - x, plane_height - 1 - y)
// and (y, plane_height - 1 - x).
constexpr int kRotationFlags[8] = {0,
                                   kSwapAxes | kReverseColumns,
                                   kReverseColumns | kReverseRows,
                                   0,
                                   kSwapAxes | kReverseRows,
                                   0,
                                   0,
                                   0};
// Mirror 1 reverses the columns, 2 the rows, 3 both.
constexpr int kMirrorFlags[4] = {0, kReverseColumns, kReverseRows, kReverseColumns | kReverseRows};

}  // namespace

/* ---- Canvas and pixels ---- */

void Image_Init(uint8_t* image, uint16_t width, uint16_t height, uint16_t rotate, uint16_t colour) {
  const uint16_t row_bytes = row_bytes_for(width);
  // A geometry larger than a plane would make clearing and copying run past the planes.
  if (uint32_t{row_bytes} * height > GUI_PLANE_BYTES) {
    return;
  }
  Image.data = image;
  Image.plane_width = width;
  Image.plane_height = height;
  Image.colour = colour;
  Image.row_bytes = row_bytes;
  Image.row_count = height;
  Image.rotate = rotate;
  Image.mirror = 1;
  if (rotate == 0 || rotate == 180) {
    Image.width = width;
    Image.height = height;
  } else {
    Image.width = height;
    Image.height = width;
  }
}

void Gui_SelectImage(uint8_t* image) {
  Image.data = image;
}

void Gui_SetRotate(uint16_t rotate) {
  if (valid_rotate(rotate)) {
    Image.rotate = rotate;
  }
}

void Gui_SetMirror(uint8_t mirror) {
  if (mirror <= 3) {
    Image.mirror = mirror;
  }
}

namespace {

// The three things a colour value can do to a pixel.
enum class Ink { kBlack, kRed, kWhite };

Ink ink_of(uint16_t colour) {
  return colour == kBlack ? Ink::kBlack : colour == kRed ? Ink::kRed : Ink::kWhite;
}

// Gui_SetPixel for an ink known at compile time, so that a loop of pixel writes of one
// colour (Gui_ClearWindows) tests the colour once, outside the loop.
template <Ink ink>
inline void set_pixel(uint16_t x, uint16_t y) {
  // The placement is worked out before any test and without branches, so that a loop of
  // pixel writes works it out once, outside the loop.
  const uint16_t rotate = Image.rotate;
  const uint16_t mirror = Image.mirror;
  const bool valid =
      ((rotate == 0) | (rotate == 90) | (rotate == 180) | (rotate == 270)) & (mirror < 4);
  // Mirroring reverses the plane axes after the rotation; reversing an axis twice restores
  // it, so the two combine by exclusive or.
  const int flags = kRotationFlags[(rotate >> 6) & 7] ^ kMirrorFlags[mirror & 3];
  const bool swap = (flags & kSwapAxes) != 0;
  const uint16_t column_flip = (flags & kReverseColumns) != 0 ? 0xFFFF : 0;
  const uint16_t row_flip = (flags & kReverseRows) != 0 ? 0xFFFF : 0;
  if (!valid || x >= Image.width || y >= Image.height) {
    return;
  }
  // Reversed, a position p on an axis of n pixels becomes n - 1 - p, which modulo 65536 is
  // (p XOR 0xFFFF) + n. A position that went below 0 wraps to a large value.
  const uint16_t column =
      static_cast<uint16_t>(((swap ? y : x) ^ column_flip) + (Image.plane_width & column_flip));
  const uint16_t row =
      static_cast<uint16_t>(((swap ? x : y) ^ row_flip) + (Image.plane_height & row_flip));
  if (column >= Image.plane_width || row >= Image.plane_height) {
    return;
  }
  const uint32_t index = column / 8u + uint32_t{row} * Image.row_bytes;
  const uint8_t mask = static_cast<uint8_t>(0x80u >> (column % 8u));
  if constexpr (ink == Ink::kBlack) {
    BWimage[index] &= static_cast<uint8_t>(~mask);
  } else if constexpr (ink == Ink::kRed) {
    RWimage[index] &= static_cast<uint8_t>(~mask);
  } else {
    BWimage[index] |= mask;
    RWimage[index] |= mask;
  }
}

template <Ink ink>
void clear_window(uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end) {
  for (uint16_t y = y_start; y < y_end; ++y) {
    for (uint16_t x = x_start; x < x_end; ++x) {
      set_pixel<ink>(x, y);
    }
  }
}

}  // namespace

void Gui_SetPixel(uint16_t x, uint16_t y, uint16_t colour) {
  switch (ink_of(colour)) {
    case Ink::kBlack:
      set_pixel<Ink::kBlack>(x, y);
      return;
    case Ink::kRed:
      set_pixel<Ink::kRed>(x, y);
      return;
    case Ink::kWhite:
      set_pixel<Ink::kWhite>(x, y);
      return;
  }
}

void Gui_Clear(uint16_t colour) {
  // Rows are contiguous, so the row_count x row_bytes bytes of each plane form one block;
  // the padding columns past the last pixel of a row are filled too.
  const size_t bytes = size_t{Image.row_bytes} * Image.row_count;
  const int fill = colour & 0xFF;
  memset(RWimage, fill, bytes);
  memset(BWimage, fill, bytes);
}

void Gui_ClearWindows(uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end,
                      uint16_t colour) {
  switch (ink_of(colour)) {
    case Ink::kBlack:
      clear_window<Ink::kBlack>(x_start, y_start, x_end, y_end);
      return;
    case Ink::kRed:
      clear_window<Ink::kRed>(x_start, y_start, x_end, y_end);
      return;
    case Ink::kWhite:
      clear_window<Ink::kWhite>(x_start, y_start, x_end, y_end);
      return;
  }
}

void Gui_DrawBitMap(const uint8_t* bitmap) {
  if (Image.data == nullptr || bitmap == nullptr) {
    return;
  }
  memmove(Image.data, bitmap, size_t{Image.row_bytes} * Image.row_count);
}

/* ---- Shapes ---- */

[[gnu::flatten]] void Gui_Draw_Point(uint16_t x, uint16_t y, uint16_t colour, uint32_t dot_size,
                                     int32_t dot_style) {
  if (x > Image.width || y > Image.height) {
    return;
  }
  // Positions count from 1, so the dot's first pixel is one column left of and one row
  // above its position; coordinates are formed modulo 65536.
  if (dot_size == 1) {
    // Both styles cover the one pixel; lines and circles of width 1 come this way.
    Gui_SetPixel(static_cast<uint16_t>(x - 1), static_cast<uint16_t>(y - 1), colour);
    return;
  }
  if (dot_style == GUI_DOT_CENTRED) {
    if (dot_size == 0) {
      return;  // a centred square of side 2n - 1 has no size for n = 0
    }
    const uint32_t side = 2 * dot_size - 1;
    for (uint32_t i = 0; i < side; ++i) {
      for (uint32_t j = 0; j < side; ++j) {
        Gui_SetPixel(static_cast<uint16_t>(x + i - dot_size),
                     static_cast<uint16_t>(y + j - dot_size), colour);
      }
    }
    return;
  }
  for (uint32_t i = 0; i < dot_size; ++i) {
    for (uint32_t j = 0; j < dot_size; ++j) {
      Gui_SetPixel(static_cast<uint16_t>(x + i - 1), static_cast<uint16_t>(y + j - 1), colour);
    }
  }
}

[[gnu::flatten]] void Gui_Draw_Line(uint16_t x_start, uint16_t y_start, uint16_t x_end,
                                    uint16_t y_end, uint16_t colour, uint32_t line_width,
                                    int32_t line_style) {
  int32_t x = x_start;
  int32_t y = y_start;
  const int32_t dx = x_end > x_start ? x_end - x_start : x_start - x_end;
  const int32_t dy = y_end > y_start ? y_end - y_start : y_start - y_end;
  const int32_t sx = x_start > x_end ? -1 : 1;
  const int32_t sy = y_start > y_end ? -1 : 1;
  int32_t err = dx - dy;
  uint32_t count = 0;
  for (;;) {
    ++count;
    const bool plot =
        line_style == GUI_LINE_SOLID || (line_style == GUI_LINE_DOTTED && count % kDotEvery == 0);
    if (plot) {
      Gui_Draw_Point(static_cast<uint16_t>(x), static_cast<uint16_t>(y), colour, line_width,
                     GUI_DOT_CENTRED);
    }
    if (x == x_end && y == y_end) {
      return;
    }
    const int32_t e2 = 2 * err;
    if (e2 >= -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}

void Gui_Draw_Rectangle(uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end,
                        uint16_t colour, int32_t fill, uint32_t line_width) {
  if (x_start > Image.width || y_start > Image.height || x_end > Image.width ||
      y_end > Image.height) {
    return;
  }
  if (fill == GUI_FILLED) {
    for (uint16_t y = y_start; y < y_end; ++y) {
      Gui_Draw_Line(x_start, y, x_end, y, colour, line_width, GUI_LINE_SOLID);
    }
    return;
  }
  Gui_Draw_Line(x_start, y_start, x_end, y_start, colour, line_width, GUI_LINE_SOLID);
  Gui_Draw_Line(x_start, y_start, x_start, y_end, colour, line_width, GUI_LINE_SOLID);
  Gui_Draw_Line(x_end, y_start, x_end, y_end, colour, line_width, GUI_LINE_SOLID);
  Gui_Draw_Line(x_start, y_end, x_end, y_end, colour, line_width, GUI_LINE_SOLID);
}

namespace {

// The eight mirror images of the offset pair (a, b) around the centre, in drawing order.
[[gnu::flatten]] void plot_octants(uint16_t cx, uint16_t cy, uint32_t a, uint32_t b,
                                   uint16_t colour, uint32_t line_width) {
  const auto at = [&](uint32_t x, uint32_t y) {
    Gui_Draw_Point(static_cast<uint16_t>(x), static_cast<uint16_t>(y), colour, line_width,
                   GUI_DOT_CENTRED);
  };
  at(cx + a, cy + b);
  at(cx + b, cy + a);
  at(cx - a, cy + b);
  at(cx - b, cy + a);
  at(cx - a, cy - b);
  at(cx - b, cy - a);
  at(cx + a, cy - b);
  at(cx + b, cy - a);
}

}  // namespace

void Gui_Draw_Circle(uint16_t x_center, uint16_t y_center, uint16_t radius, uint16_t colour,
                     int32_t fill, uint32_t line_width) {
  if (x_center > Image.width || y_center > Image.height) {
    printf("ERR:circle center point out of screen area!\r\n");
    return;
  }
  // Midpoint walk over the octant from the top of the circle towards its diagonal.
  uint32_t a = 0;
  uint32_t b = radius;
  int32_t d = 1 - int32_t{radius};
  while (a < b) {
    if (fill == GUI_FILLED) {
      for (uint32_t k = a; k <= b; ++k) {
        plot_octants(x_center, y_center, a, k, colour, line_width);
      }
    } else {
      plot_octants(x_center, y_center, a, b, colour, line_width);
    }
    if (d < 0) {
      d += 2 * static_cast<int32_t>(a) + 3;
    } else {
      d += 2 * (static_cast<int32_t>(a) - static_cast<int32_t>(b)) + 5;
      --b;
    }
    ++a;
  }
}

/* ---- Text ---- */

namespace {

[[gnu::flatten]] void draw_empty_cell(uint16_t x, uint16_t y, const FontRecord* font,
                                      uint16_t background) {
  if (background == GUI_TRANSPARENT) {
    return;
  }
  for (uint32_t i = 0; i < font->height; ++i) {
    for (uint32_t j = 0; j < font->width; ++j) {
      Gui_SetPixel(static_cast<uint16_t>(x + j), static_cast<uint16_t>(y + i), background);
    }
  }
}

// The ink of a glyph alone, row by row from the top and left to right within a row. Only
// set bits are visited; bits past the glyph width are never ink.
[[gnu::flatten]] void draw_ink(uint16_t x, uint16_t y, const uint8_t* glyph, uint16_t width,
                               uint16_t height, uint16_t row_bytes, uint16_t foreground) {
  const unsigned tail = width % 8u;
  const uint8_t last_mask = tail == 0 ? 0xFF : static_cast<uint8_t>(0xFF00u >> tail);
  for (uint32_t i = 0; i < height; ++i) {
    const uint16_t py = static_cast<uint16_t>(y + i);
    for (uint32_t b = 0; b < row_bytes; ++b) {
      unsigned bits = *glyph++;
      if (b + 1 == row_bytes) {
        bits &= last_mask;
      }
      while (bits != 0) {
        const unsigned k = static_cast<unsigned>(std::countl_zero(static_cast<uint8_t>(bits)));
        Gui_SetPixel(static_cast<uint16_t>(x + b * 8u + k), py, foreground);
        bits &= ~(0x80u >> k);
      }
    }
  }
}

// Every pixel of a glyph's cell, ink in the foreground and paper in the background, row by
// row from the top and left to right within a row.
[[gnu::flatten]] void draw_cell(uint16_t x, uint16_t y, const uint8_t* glyph, uint16_t width,
                                uint16_t height, uint16_t foreground, uint16_t background) {
  for (uint32_t i = 0; i < height; ++i) {
    const uint16_t py = static_cast<uint16_t>(y + i);
    for (uint32_t j = 0; j < width; ++j) {
      const bool ink = (glyph[j / 8u] & (0x80u >> (j % 8u))) != 0;
      Gui_SetPixel(static_cast<uint16_t>(x + j), py, ink ? foreground : background);
    }
    glyph += row_bytes_for(width);
  }
}

}  // namespace

void Gui_Draw_Char(uint16_t x, uint16_t y, uint8_t character, const FontRecord* font,
                   uint16_t background, uint16_t foreground) {
  if (x > Image.width || y > Image.height || font == nullptr) {
    return;
  }
  // Codes outside the table have no glyph: they get a blank cell.
  if (character < kFirstGlyph || character > kLastGlyph || font->table == nullptr) {
    draw_empty_cell(x, y, font, background);
    return;
  }
  const uint16_t width = font->width;
  const uint16_t row_bytes = row_bytes_for(width);
  const uint16_t glyph_bytes = static_cast<uint16_t>(font->height * row_bytes);
  const uint8_t* p = font->table + size_t{uint8_t(character - kFirstGlyph)} * glyph_bytes;
  if (background == GUI_TRANSPARENT) {
    draw_ink(x, y, p, width, font->height, row_bytes, foreground);
  } else {
    draw_cell(x, y, p, width, font->height, foreground, background);
  }
}

void Gui_Draw_Str(uint16_t x_start, uint16_t y_start, const char* text, const FontRecord* font,
                  uint16_t background, uint16_t foreground) {
  if (text == nullptr || font == nullptr) {
    return;
  }
  uint16_t x = x_start;
  uint16_t y = y_start;
  // The edge tests compare full-width sums: a position near 65535 plus a cell still counts
  // as past the edge.
  for (const char* c = text; *c != '\0'; ++c) {
    if (uint32_t{x} + font->width > Image.width) {
      x = x_start;
      y = static_cast<uint16_t>(y + font->height);
    }
    if (uint32_t{y} + font->height > Image.height) {
      y = y_start;
      x = static_cast<uint16_t>(x + font->width);
    }
    Gui_Draw_Char(x, y, static_cast<uint8_t>(*c), font, background, foreground);
    x = static_cast<uint16_t>(x + font->width);
  }
}

void Gui_Draw_Num(uint16_t x, uint16_t y, int32_t number, const FontRecord* font,
                  uint16_t background, uint16_t foreground) {
  if (x > Image.width || y > Image.height) {
    return;
  }
  // The magnitude is taken unsigned so that the most negative number has one too.
  uint32_t magnitude =
      number < 0 ? 0u - static_cast<uint32_t>(number) : static_cast<uint32_t>(number);
  char text[12] = {};  // a sign, ten digits and the terminating zero
  size_t start = sizeof text - 1;
  do {
    text[--start] = kDigits[magnitude % 10];
    magnitude /= 10;
  } while (magnitude != 0);
  if (number < 0) {
    text[--start] = kMinus;
  }
  Gui_Draw_Str(x, y, text + start, font, background, foreground);
}

void Gui_draw_time(uint16_t x, uint16_t y, const GuiTime* time, const FontRecord* font,
                   uint16_t background, uint16_t foreground) {
  if (time == nullptr || font == nullptr) {
    return;
  }
  const uint16_t w = font->width;
  // Only two digits per field are drawn: a field of 100 or more shows its last two.
  const uint8_t hour = time->hour % 100;
  const uint8_t minute = time->minute % 100;
  const uint8_t second = time->second % 100;
  // The colons are narrower than a digit cell, so the cells overlap and the minute pair
  // stands half a cell right of the grid.
  const struct {
    uint16_t offset;
    char character;
  } cells[] = {
      {0, kDigits[hour / 10]},
      {w, kDigits[hour % 10]},
      {static_cast<uint16_t>(w + w / 4 + w / 2), kColon},
      {static_cast<uint16_t>(2 * w + w / 2), kDigits[minute / 10]},
      {static_cast<uint16_t>(3 * w + w / 2), kDigits[minute % 10]},
      {static_cast<uint16_t>(4 * w + w / 2 - w / 4), kColon},
      {static_cast<uint16_t>(5 * w), kDigits[second / 10]},
      {static_cast<uint16_t>(6 * w), kDigits[second % 10]},
  };
  for (const auto& cell : cells) {
    Gui_Draw_Char(static_cast<uint16_t>(x + cell.offset), y, static_cast<uint8_t>(cell.character),
                  font, background, foreground);
  }
}

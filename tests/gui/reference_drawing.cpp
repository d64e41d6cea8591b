/*
 * Draws pixels, windows, points, lines, rectangles, circles and characters into the two planes of
 * a Canvas, one pixel at a time. Rectangles go through line, lines and circles through point, and
 * all drawing ends in set_pixel, where place maps and clips the position. Points and the shapes
 * made of them use 1-based positions, while set_pixel, clear_windows and character count from 0.
 * Positions are narrowed to 16 bits, so -1 becomes 65535, which no canvas reaches.
 */
#include "tests/gui/reference_drawing.h"

namespace gui_reference {
namespace {

uint16_t u16(uint32_t v) {
  return static_cast<uint16_t>(v);
}

// Plane column and row of a logical pixel, or false when it falls off the canvas.
bool place(const GuiImage& im, uint16_t x, uint16_t y, uint16_t& column, uint16_t& row) {
  if (x >= im.width || y >= im.height) {
    return false;
  }
  const uint16_t w = im.plane_width;
  const uint16_t h = im.plane_height;
  switch (im.rotate) {
    case 0:
      column = x;
      row = y;
      break;
    case 90:
      column = u16(w - 1u - y);
      row = x;
      break;
    case 180:
      column = u16(w - 1u - x);
      row = u16(h - 1u - y);
      break;
    case 270:
      column = y;
      row = u16(h - 1u - x);
      break;
    default:
      return false;
  }
  switch (im.mirror) {
    case 0:
      break;
    case 1:
      column = u16(w - 1u - column);
      break;
    case 2:
      row = u16(h - 1u - row);
      break;
    case 3:
      column = u16(w - 1u - column);
      row = u16(h - 1u - row);
      break;
    default:
      return false;
  }
  // Needed when the rotation was changed without the logical size: with width 250 at rotation 0, x
  // = 200 passes the first test but lies past plane column 121.
  return column < w && row < h;
}

}  // namespace

void set_pixel(const Canvas& c, uint16_t x, uint16_t y, uint16_t colour) {
  uint16_t column = 0;
  uint16_t row = 0;
  if (!place(c.image, x, y, column, row)) {
    return;
  }
  const uint32_t i = column / 8u + uint32_t{row} * c.image.row_bytes;
  const auto bit = static_cast<uint8_t>(0x80u >> (column % 8u));
  if (colour == GUI_BLACK) {
    c.black[i] &= static_cast<uint8_t>(~bit);
    // Setting the same bit in the other plane makes the last colour win; without it a pixel can
    // stay marked in both.
    if (c.paint_over) {
      c.red[i] |= bit;
    }
  } else if (colour == GUI_RED) {
    c.red[i] &= static_cast<uint8_t>(~bit);
    if (c.paint_over) {
      c.black[i] |= bit;
    }
  } else {
    c.black[i] |= bit;
    c.red[i] |= bit;
  }
}

void clear_windows(const Canvas& c, uint16_t x_start, uint16_t y_start, uint16_t x_end,
                   uint16_t y_end, uint16_t colour) {
  for (uint16_t y = y_start; y < y_end; ++y) {
    for (uint16_t x = x_start; x < x_end; ++x) {
      set_pixel(c, x, y, colour);
    }
  }
}

void point(const Canvas& c, uint16_t x, uint16_t y, uint16_t colour, uint32_t dot_size,
           int32_t dot_style) {
  // Positions are 1-based, so x = width is still the last column, hence > and not >=.
  if (x > c.image.width || y > c.image.height) {
    return;
  }
  if (dot_style == GUI_DOT_CENTRED) {
    // 2 * 0 - 1 wraps to 4294967295 in unsigned arithmetic, so size 0 has to leave before the
    // loops.
    if (dot_size == 0) {
      return;
    }
    // The square has side 2 * dot_size - 1: size 2 at x = 3 covers pixel columns 1 to 3, centred
    // on 2.
    for (uint32_t i = 0; i < 2 * dot_size - 1; ++i) {
      for (uint32_t j = 0; j < 2 * dot_size - 1; ++j) {
        set_pixel(c, u16(x + i - dot_size), u16(y + j - dot_size), colour);
      }
    }
    return;
  }
  for (uint32_t i = 0; i < dot_size; ++i) {
    for (uint32_t j = 0; j < dot_size; ++j) {
      set_pixel(c, u16(x + i - 1), u16(y + j - 1), colour);
    }
  }
}

void line(const Canvas& c, uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end,
          uint16_t colour, uint32_t line_width, int32_t line_style) {
  int32_t x = x_start;
  int32_t y = y_start;
  const int32_t dx = x_end > x_start ? x_end - x_start : x_start - x_end;
  const int32_t dy = y_end > y_start ? y_end - y_start : y_start - y_end;
  const int32_t sx = x_start > x_end ? -1 : 1;
  const int32_t sy = y_start > y_end ? -1 : 1;
  int32_t err = dx - dy;
  // The point comes before the end test, so a solid line includes both ends, and one of no length
  // still gives a point.
  for (uint32_t count = 1;; ++count) {
    if (line_style == GUI_LINE_SOLID || (line_style == GUI_LINE_DOTTED && count % 3 == 0)) {
      point(c, u16(static_cast<uint32_t>(x)), u16(static_cast<uint32_t>(y)), colour, line_width,
            GUI_DOT_CENTRED);
    }
    if (x == x_end && y == y_end) {
      return;
    }
    const int32_t e2 = 2 * err;
    // Both tests use the same e2, and passing both gives a diagonal step. For dx = 25 and dy =
    // 105, err starts at -80: e2 = -160 moves y only, -110 does the same, then -60 moves both.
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

void rectangle(const Canvas& c, uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end,
               uint16_t colour, int32_t fill, uint32_t line_width) {
  const GuiImage& im = c.image;
  if (x_start > im.width || y_start > im.height || x_end > im.width || y_end > im.height) {
    return;
  }
  if (fill == GUI_FILLED) {
    // Row y_end is left out while column x_end is drawn: (75, 5) to (110, 30) with width 1 gives
    // 25 rows of 36 pixels, 900 in all.
    for (uint16_t y = y_start; y < y_end; ++y) {
      line(c, x_start, y, x_end, y, colour, line_width, GUI_LINE_SOLID);
    }
    return;
  }
  line(c, x_start, y_start, x_end, y_start, colour, line_width, GUI_LINE_SOLID);
  line(c, x_start, y_start, x_start, y_end, colour, line_width, GUI_LINE_SOLID);
  line(c, x_end, y_start, x_end, y_end, colour, line_width, GUI_LINE_SOLID);
  line(c, x_start, y_end, x_end, y_end, colour, line_width, GUI_LINE_SOLID);
}

void circle(const Canvas& c, uint16_t x_center, uint16_t y_center, uint16_t radius, uint16_t colour,
            int32_t fill, uint32_t line_width) {
  if (x_center > c.image.width || y_center > c.image.height) {
    return;
  }
  const auto plot = [&](uint32_t x, uint32_t y) {
    point(c, u16(x), u16(y), colour, line_width, GUI_DOT_CENTRED);
  };
  const auto eight = [&](uint32_t a, uint32_t b) {
    const uint32_t cx = x_center;
    const uint32_t cy = y_center;
    plot(cx + a, cy + b);
    plot(cx + b, cy + a);
    plot(cx - a, cy + b);
    plot(cx - b, cy + a);
    plot(cx - a, cy - b);
    plot(cx - b, cy - a);
    plot(cx + a, cy - b);
    plot(cx + b, cy - a);
  };
  uint32_t a = 0;
  uint32_t b = radius;
  // The sign of d decides whether b shrinks. For radius 18 it runs -17, -14, -9, -2, 7, so b first
  // drops after a = 4. Radius 0 never enters the loop and draws nothing.
  int32_t d = 1 - int32_t{radius};
  while (a < b) {
    if (fill == GUI_FILLED) {
      for (uint32_t k = a; k <= b; ++k) {
        eight(a, k);
      }
    } else {
      eight(a, b);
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

void character(const Canvas& c, uint16_t x, uint16_t y, uint8_t code, const FontRecord& font,
               uint16_t background, uint16_t foreground) {
  if (x > c.image.width || y > c.image.height) {
    return;
  }
  const uint32_t row_bytes = (font.width + 7u) / 8u;
  const bool has_glyph = code >= 32 && code <= 126 && font.table != nullptr;
  // Worked out only for a code with a glyph, since code - 32u would wrap below 32. In a 7 x 12
  // font 'A' starts at 33 x 12 x 1 = 396.
  const uint8_t* glyph =
      has_glyph ? font.table + std::size_t{code - 32u} * font.height * row_bytes : nullptr;
  for (uint32_t i = 0; i < font.height; ++i) {
    for (uint32_t j = 0; j < font.width; ++j) {
      // Testing has_glyph first keeps the null glyph from being read; a code without one has no
      // ink, so its whole cell takes the background unless that is transparent.
      const bool ink = has_glyph && (glyph[i * row_bytes + j / 8] & (0x80u >> (j % 8))) != 0;
      if (ink) {
        set_pixel(c, u16(x + j), u16(y + i), foreground);
      } else if (background != GUI_TRANSPARENT) {
        set_pixel(c, u16(x + j), u16(y + i), background);
      }
    }
  }
}

}  // namespace gui_reference

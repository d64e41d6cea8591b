#include "gui/epd_gui.h"

#include <stdio.h>
#include <string.h>

#include <bit>
#include <iterator>

GuiImage Image;
uint8_t BWimage[GUI_PLANE_BYTES];
uint8_t RWimage[GUI_PLANE_BYTES];

/* Call tree of the canvas and the shapes:
 *
 *   Gui_SetPixel ───────── set_pixel ── fill_block ── placement, clip, mark_span
 *   Gui_ClearWindows ──────────────────── fill_block
 *   Gui_Draw_Point ──────────────────────── draw_point ── set_pixel
 *   Gui_Draw_Line ───────── draw_line ───── draw_point
 *   Gui_Draw_Rectangle ─┬─ (filled) fill_dots ── fill_block
 *                       └─ (outline) draw_line
 *   Gui_Draw_Circle ────┬─ (filled) fill_disc ── fill_dots ── fill_block
 *                       └─ (outline) walk_circle ── plot_octants ── draw_point
 *   Gui_Draw_Char ──────── draw_ink, draw_cell ── place_block, mark_byte, set_pixel
 *
 * A filled shape marks the same pixels as its walk of points would (the order of the marks
 * never matters: a shape is of one colour), a plane row at a time. */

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

uint16_t row_bytes_for(uint16_t width) {
  return width / 8 + (width % 8 != 0 ? 1 : 0);
}

/* ---- Off the canvas ----
 * Two tests decide it, and every operation uses one of them:
 *   - position_refused(x, y): a shape's or a text's position past the right or bottom edge,
 *     which refuses the whole call before it draws. Shapes count positions from 1, so a
 *     position may equal the width or height; a position below 0 has wrapped past 65535 and
 *     is refused too.
 *   - clip(first, last, size): narrows the pixels first..last of one axis, in full-width
 *     integers, to the axis's pixels 0..size - 1, and says whether any is left. Pixels are
 *     clipped twice, to the logical canvas and to the plane, since after Gui_SetRotate the
 *     two need not match. on_axis and whole_on_axis are its answers for one pixel and for a
 *     span that must not be cut. */

bool position_refused(uint16_t x, uint16_t y) {
  return x > Image.width || y > Image.height;
}

inline bool clip(int32_t& first, int32_t& last, int32_t size) {
  if (first < 0) {
    first = 0;
  }
  if (last >= size) {
    last = size - 1;
  }
  return first <= last;
}

inline bool whole_on_axis(int32_t first, int32_t last, int32_t size) {
  int32_t a = first;
  int32_t b = last;
  return clip(a, b, size) && a == first && b == last;
}

inline bool on_axis(int32_t p, int32_t size) {
  return whole_on_axis(p, p, size);
}

/* ---- Placement ---- */

// Where a logical pixel lands on the plane: x and y trade places, and the plane columns or
// rows run backwards.
constexpr int kSwapAxes = 1;
constexpr int kReverseColumns = 2;
constexpr int kReverseRows = 4;

// The four quarter turns, the one place that names them, with their placements: (x, y),
// (plane_width - 1 - y, x), (plane_width - 1 - x, plane_height - 1 - y) and
// (y, plane_height - 1 - x). Indexed by rotate / 64, which tells the four apart; an entry
// whose degrees are not the rotate's means it is not a quarter turn (1 leads to entry 0, so
// no rotate that reaches another entry is 1).
struct QuarterTurn {
  uint16_t degrees;
  int flags;
};
constexpr QuarterTurn kNotATurn = {1, 0};
constexpr QuarterTurn kQuarterTurns[8] = {{0, 0},
                                          {90, kSwapAxes | kReverseColumns},
                                          {180, kReverseColumns | kReverseRows},
                                          kNotATurn,
                                          {270, kSwapAxes | kReverseRows},
                                          kNotATurn,
                                          kNotATurn,
                                          kNotATurn};

inline const QuarterTurn* quarter_turn(uint16_t rotate) {
  const QuarterTurn& turn = kQuarterTurns[(rotate >> 6) & 7];
  return turn.degrees == rotate ? &turn : nullptr;
}

// Mirror 1 reverses the columns, 2 the rows, 3 both.
constexpr int kMirrorFlags[4] = {0, kReverseColumns, kReverseRows, kReverseColumns | kReverseRows};

bool valid_mirror(uint16_t mirror) {
  return mirror < std::size(kMirrorFlags);
}

// The placement of the record's rotation and mirror. Mirroring reverses the plane axes
// after the rotation; reversing an axis twice restores it, so the two combine by exclusive
// or.
struct Placement {
  bool valid;
  bool swap;
  bool reverse_columns;
  bool reverse_rows;
};

inline Placement placement() {
  const QuarterTurn* turn = quarter_turn(Image.rotate);
  const bool valid = turn != nullptr && valid_mirror(Image.mirror);
  const int flags = valid ? turn->flags ^ kMirrorFlags[Image.mirror] : 0;
  return {valid, (flags & kSwapAxes) != 0, (flags & kReverseColumns) != 0,
          (flags & kReverseRows) != 0};
}

// A pixel of a logical axis as a pixel of a plane axis of n pixels: as it is, or reversed.
// A logical pixel past the plane's end reverses to below 0.
inline int32_t plane_position(bool reverse, int32_t n, int32_t p) {
  return reverse ? n - 1 - p : p;
}

// The plane columns and rows that a logical block covers, first to last (not yet clipped).
struct PlaneBlock {
  int32_t first_column;
  int32_t last_column;
  int32_t first_row;
  int32_t last_row;
};

PlaneBlock onto_plane(const Placement& at, int32_t x0, int32_t x1, int32_t y0, int32_t y1) {
  const int32_t c0 = plane_position(at.reverse_columns, Image.plane_width, at.swap ? y0 : x0);
  const int32_t c1 = plane_position(at.reverse_columns, Image.plane_width, at.swap ? y1 : x1);
  const int32_t r0 = plane_position(at.reverse_rows, Image.plane_height, at.swap ? x0 : y0);
  const int32_t r1 = plane_position(at.reverse_rows, Image.plane_height, at.swap ? x1 : y1);
  return {c0 < c1 ? c0 : c1, c0 < c1 ? c1 : c0, r0 < r1 ? r0 : r1, r0 < r1 ? r1 : r0};
}

/* ---- Paint ---- */

// The three things a colour value can do to a pixel.
enum class Ink { kBlack, kRed, kWhite };

Ink ink_of(uint16_t colour) {
  return colour == kBlack ? Ink::kBlack : colour == kRed ? Ink::kRed : Ink::kWhite;
}

int32_t paint_mode = GUI_PAINT_OWN_PLANE;

// What a mark does to one plane: the bits of `write` become those of `value` (0x00 ink,
// 0xFF white); a plane whose `write` is 0 is left alone.
struct PlaneMark {
  uint8_t write;
  uint8_t value;
};
constexpr PlaneMark kLeave = {0x00, 0x00};
constexpr PlaneMark kInk = {0xFF, 0x00};
constexpr PlaneMark kPaper = {0xFF, 0xFF};

struct Marks {
  PlaneMark black;
  PlaneMark red;
};

// Black clears the black bit and red the red bit; over, each also sets the other's bit, so
// that the colour painted last is the one the panel shows (where both are clear it shows
// red). White sets both.
Marks marks_of(uint16_t colour) {
  const PlaneMark other = paint_mode == GUI_PAINT_OVER ? kPaper : kLeave;
  switch (ink_of(colour)) {
    case Ink::kBlack:
      return {kInk, other};
    case Ink::kRed:
      return {other, kInk};
    case Ink::kWhite:
      break;
  }
  return {kPaper, kPaper};
}

// What every pixel of one call is drawn with, worked out once for the call: where pixels
// land and what they do to the planes.
struct Pen {
  Placement at;
  Marks marks;
};

Pen pen_of(uint16_t colour) {
  return {placement(), marks_of(colour)};
}

// A plane's mark on the bits of one byte under a mask, as the byte operation it comes to:
// keep the bits of `keep`, then set those of `set`.
struct ByteMark {
  uint8_t keep;
  uint8_t set;
};

inline ByteMark under(uint8_t mask, PlaneMark p) {
  const auto bits = static_cast<uint8_t>(mask & p.write);
  return {static_cast<uint8_t>(~bits), static_cast<uint8_t>(p.value & bits)};
}

inline void mark(uint8_t& byte, ByteMark m) {
  byte = static_cast<uint8_t>((byte & m.keep) | m.set);
}

// Both planes' marks on one pixel's bit.
struct PixelMark {
  ByteMark black;
  ByteMark red;
};

inline PixelMark pixel_mark(uint8_t bit, Marks marks) {
  return {under(bit, marks.black), under(bit, marks.red)};
}

// A plane whose mark keeps every bit is not touched.
inline void mark_byte(uint32_t index, PixelMark m) {
  if (m.black.keep != 0xFF) {
    mark(BWimage[index], m.black);
  }
  if (m.red.keep != 0xFF) {
    mark(RWimage[index], m.red);
  }
}

// Columns first..last of a plane row (both on the plane) as the marks of its bytes, the
// same in every row of a block: the first byte's, the last one's, and the value of the
// whole bytes between. A span within one byte has only a head, which holds both ends.
struct SpanMarks {
  uint32_t first_byte;
  uint32_t last_byte;
  ByteMark head;
  ByteMark tail;
  PlaneMark plane;
};

SpanMarks span_marks(int32_t first, int32_t last, PlaneMark p) {
  const auto first_byte = static_cast<uint32_t>(first) / 8;
  const auto last_byte = static_cast<uint32_t>(last) / 8;
  const auto head = static_cast<uint8_t>(0xFFu >> (first % 8));
  const auto tail = static_cast<uint8_t>(0xFF00u >> (last % 8 + 1));
  const bool one_byte = first_byte == last_byte;
  return {first_byte, last_byte, under(one_byte ? head & tail : head, p), under(tail, p), p};
}

inline void mark_span(uint8_t* row, const SpanMarks& m) {
  mark(row[m.first_byte], m.head);
  if (m.first_byte == m.last_byte) {
    return;
  }
  memset(row + m.first_byte + 1, m.plane.value, m.last_byte - m.first_byte - 1);
  mark(row[m.last_byte], m.tail);
}

/* ---- Pixels and blocks ---- */

// Every pixel of the logical block x0..x1, y0..y1 (full-width integers, clipped here), one
// plane row at a time: each row is placed once and written in whole bytes.
void fill_block(int32_t x0, int32_t x1, int32_t y0, int32_t y1, const Pen& pen) {
  const Placement& at = pen.at;
  if (!at.valid || !clip(x0, x1, Image.width) || !clip(y0, y1, Image.height)) {
    return;
  }
  PlaneBlock b = onto_plane(at, x0, x1, y0, y1);
  if (!clip(b.first_column, b.last_column, Image.plane_width) ||
      !clip(b.first_row, b.last_row, Image.plane_height)) {
    return;
  }
  // A plane that the mark leaves alone is not visited.
  const struct {
    uint8_t* plane;
    PlaneMark mark;
  } planes[] = {{BWimage, pen.marks.black}, {RWimage, pen.marks.red}};
  for (const auto& p : planes) {
    if (p.mark.write == 0) {
      continue;
    }
    const SpanMarks span = span_marks(b.first_column, b.last_column, p.mark);
    for (int32_t row = b.first_row; row <= b.last_row; ++row) {
      mark_span(p.plane + static_cast<size_t>(row) * Image.row_bytes, span);
    }
  }
}

// The byte of a plane column and row on the plane, and the column's bit in it.
inline uint32_t index_of(int32_t column, int32_t row) {
  return static_cast<uint32_t>(column) / 8u + static_cast<uint32_t>(row) * Image.row_bytes;
}

inline uint8_t bit_of(int32_t column) {
  return static_cast<uint8_t>(0x80u >> (column % 8));
}

// The mark of one pixel at a plane column and row on the plane.
inline void mark_pixel(int32_t column, int32_t row, Marks marks) {
  mark_byte(index_of(column, row), pixel_mark(bit_of(column), marks));
}

// Gui_SetPixel for marks worked out by the caller: fill_block for one pixel, written out so
// that points and lines, which go pixel by pixel, pay no span's cost.
inline void set_pixel(uint16_t x, uint16_t y, const Pen& pen) {
  const Placement& at = pen.at;
  if (!at.valid || !on_axis(x, Image.width) || !on_axis(y, Image.height)) {
    return;
  }
  const int32_t column = plane_position(at.reverse_columns, Image.plane_width, at.swap ? y : x);
  const int32_t row = plane_position(at.reverse_rows, Image.plane_height, at.swap ? x : y);
  if (on_axis(column, Image.plane_width) && on_axis(row, Image.plane_height)) {
    mark_pixel(column, row, pen.marks);
  }
}

// Where the logical block x0..x1, y0..y1 lands when all of it lies on the canvas and on the
// plane: the plane column and row of its first pixel, and how far both move per pixel along
// x and along y. A glyph's cell is placed once this way, and its pixels need no test.
struct BlockOnPlane {
  int32_t column;
  int32_t row;
  int32_t column_per_x;
  int32_t row_per_x;
  int32_t column_per_y;
  int32_t row_per_y;
};

bool place_block(const Placement& at, int32_t x0, int32_t x1, int32_t y0, int32_t y1,
                 BlockOnPlane& out) {
  if (!at.valid || !whole_on_axis(x0, x1, Image.width) || !whole_on_axis(y0, y1, Image.height)) {
    return false;
  }
  const PlaneBlock b = onto_plane(at, x0, x1, y0, y1);
  if (!whole_on_axis(b.first_column, b.last_column, Image.plane_width) ||
      !whole_on_axis(b.first_row, b.last_row, Image.plane_height)) {
    return false;
  }
  const int32_t column_step = at.reverse_columns ? -1 : 1;
  const int32_t row_step = at.reverse_rows ? -1 : 1;
  out = {plane_position(at.reverse_columns, Image.plane_width, at.swap ? y0 : x0),
         plane_position(at.reverse_rows, Image.plane_height, at.swap ? x0 : y0),
         at.swap ? 0 : column_step,
         at.swap ? row_step : 0,
         at.swap ? column_step : 0,
         at.swap ? 0 : row_step};
  return true;
}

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
  // The panel counts its pixel columns up from the bottom edge of its landscape view, and
  // the drawing initialisation writes the plane rows from the panel's last row back. With
  // rotate 270, reversing the plane columns lays logical (x, y) at plane row 249 - x, column
  // 121 - y, which the panel shows at landscape (x, y): the page the right way round.
  Image.mirror = 1;
  // A quarter turn that trades the axes, and any rotate that is none, takes the plane
  // turned on its side.
  const QuarterTurn* turn = quarter_turn(rotate);
  const bool upright = turn != nullptr && (turn->flags & kSwapAxes) == 0;
  Image.width = upright ? width : height;
  Image.height = upright ? height : width;
}

void Gui_SelectImage(uint8_t* image) {
  Image.data = image;
}

void Gui_SetRotate(uint16_t rotate) {
  if (quarter_turn(rotate) != nullptr) {
    Image.rotate = rotate;
  }
}

void Gui_SetMirror(uint8_t mirror) {
  if (valid_mirror(mirror)) {
    Image.mirror = mirror;
  }
}

void Gui_SetPaint(int32_t mode) {
  if (mode == GUI_PAINT_OWN_PLANE || mode == GUI_PAINT_OVER) {
    paint_mode = mode;
  }
}

void Gui_SetPixel(uint16_t x, uint16_t y, uint16_t colour) {
  set_pixel(x, y, pen_of(colour));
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
  // Both ends are exclusive: a start not below its end leaves the window empty.
  fill_block(x_start, int32_t{x_end} - 1, y_start, int32_t{y_end} - 1, pen_of(colour));
}

void Gui_DrawBitMap(const uint8_t* bitmap) {
  if (Image.data == nullptr || bitmap == nullptr) {
    return;
  }
  memmove(Image.data, bitmap, size_t{Image.row_bytes} * Image.row_count);
}

/* ---- Shapes ---- */

namespace {

// Gui_Draw_Point, Gui_Draw_Line and the circle's walk for marks worked out once by the
// caller, as every point of a shape has the same.
void draw_point(uint16_t x, uint16_t y, const Pen& pen, uint32_t dot_size, int32_t dot_style) {
  if (position_refused(x, y)) {
    return;
  }
  // Positions count from 1, so the dot's first pixel is one column left of and one row
  // above its position; coordinates are formed modulo 65536.
  if (dot_size == 1) {
    // Both styles cover the one pixel; lines and circles of width 1 come this way.
    set_pixel(static_cast<uint16_t>(x - 1), static_cast<uint16_t>(y - 1), pen);
    return;
  }
  if (dot_style == GUI_DOT_CENTRED) {
    if (dot_size == 0) {
      return;  // a centred square of side 2n - 1 has no size for n = 0
    }
    const uint32_t side = 2 * dot_size - 1;
    for (uint32_t i = 0; i < side; ++i) {
      for (uint32_t j = 0; j < side; ++j) {
        set_pixel(static_cast<uint16_t>(x + i - dot_size), static_cast<uint16_t>(y + j - dot_size),
                  pen);
      }
    }
    return;
  }
  for (uint32_t i = 0; i < dot_size; ++i) {
    for (uint32_t j = 0; j < dot_size; ++j) {
      set_pixel(static_cast<uint16_t>(x + i - 1), static_cast<uint16_t>(y + j - 1), pen);
    }
  }
}

void draw_line(uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end, const Pen& pen,
               uint32_t line_width, int32_t line_style) {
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
      draw_point(static_cast<uint16_t>(x), static_cast<uint16_t>(y), pen, line_width,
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

}  // namespace

[[gnu::flatten]] void Gui_Draw_Point(uint16_t x, uint16_t y, uint16_t colour, uint32_t dot_size,
                                     int32_t dot_style) {
  draw_point(x, y, pen_of(colour), dot_size, dot_style);
}

[[gnu::flatten]] void Gui_Draw_Line(uint16_t x_start, uint16_t y_start, uint16_t x_end,
                                    uint16_t y_end, uint16_t colour, uint32_t line_width,
                                    int32_t line_style) {
  draw_line(x_start, y_start, x_end, y_end, pen_of(colour), line_width, line_style);
}

namespace {

// Whether the pixels of centred dots of size n, at positions up to `reach` past the canvas,
// can be worked out in full-width integers: none of them may wrap modulo 65536 back onto
// the canvas. Only sizes and radii of tens of thousands fail, and take the walk of points.
bool spans_hold(uint32_t reach, uint32_t n) {
  const uint32_t extent = Image.width > Image.height ? Image.width : Image.height;
  return uint64_t{reach} + n + extent <= 65536u;
}

// The pixels that centred dots of size n leave at every position of the block x0..x1,
// y0..y1 (full-width integers): positions off the canvas are refused, as each dot's
// pre-check does, and each dot covers the square from n pixels before its position to n - 2
// after.
void fill_dots(int32_t x0, int32_t x1, int32_t y0, int32_t y1, uint32_t n, const Pen& pen) {
  if (n == 0 || !clip(x0, x1, int32_t{Image.width} + 1) ||
      !clip(y0, y1, int32_t{Image.height} + 1)) {
    return;
  }
  const auto before = static_cast<int32_t>(n);
  const auto after = static_cast<int32_t>(n) - 2;
  fill_block(x0 - before, x1 + after, y0 - before, y1 + after, pen);
}

// The disc that the filled midpoint walk covers, line by line. Seen from the centre, the
// walk's passes a (each with its b) cover, in all four quadrants, the line at offset a out
// to b and the crossing line at offset a out to b. So the line at offset k reaches b when k
// is a pass, and otherwise as far as the last pass whose b is at least k: for each step of b
// downwards the line at the old b reaches that pass, and the lines left between the last
// pass and the last b reach the last pass. The diagonal offsets past the last pass stay
// empty, as the walk leaves them.
//
// Lines run along the logical axis that a plane row holds, so that each is one span of
// bytes.
void fill_disc(uint16_t cx, uint16_t cy, uint16_t radius, uint32_t n, const Pen& pen) {
  const bool columns = pen.at.swap;  // logical columns lie along the plane rows
  const auto span = [&](int32_t offset, int32_t reach) {
    if (columns) {
      fill_dots(cx + offset, cx + offset, cy - reach, cy + reach, n, pen);
    } else {
      fill_dots(cx - reach, cx + reach, cy + offset, cy + offset, n, pen);
    }
  };
  const auto line = [&](int32_t k, int32_t reach) {
    span(k, reach);
    if (k != 0) {
      span(-k, reach);
    }
  };
  int32_t a = 0;
  int32_t b = radius;
  int32_t d = 1 - int32_t{radius};
  while (a < b) {
    line(a, b);
    if (d < 0) {
      d += 2 * a + 3;
    } else {
      d += 2 * (a - b) + 5;
      line(b, a);
      --b;
    }
    ++a;
  }
  for (int32_t k = a; a > 0 && k <= b; ++k) {
    line(k, a - 1);
  }
}

// The eight mirror images of the offset pair (a, b) around the centre, in drawing order.
[[gnu::flatten]] void plot_octants(uint16_t cx, uint16_t cy, uint32_t a, uint32_t b, const Pen& pen,
                                   uint32_t line_width) {
  const auto at = [&](uint32_t x, uint32_t y) {
    draw_point(static_cast<uint16_t>(x), static_cast<uint16_t>(y), pen, line_width,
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

// The midpoint walk over the octant from the top of the circle towards its diagonal,
// plotting points: the outline, and a disc too large for spans.
void walk_circle(uint16_t x_center, uint16_t y_center, uint16_t radius, const Pen& pen,
                 int32_t fill, uint32_t line_width) {
  uint32_t a = 0;
  uint32_t b = radius;
  int32_t d = 1 - int32_t{radius};
  while (a < b) {
    if (fill == GUI_FILLED) {
      for (uint32_t k = a; k <= b; ++k) {
        plot_octants(x_center, y_center, a, k, pen, line_width);
      }
    } else {
      plot_octants(x_center, y_center, a, b, pen, line_width);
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

}  // namespace

void Gui_Draw_Rectangle(uint16_t x_start, uint16_t y_start, uint16_t x_end, uint16_t y_end,
                        uint16_t colour, int32_t fill, uint32_t line_width) {
  if (position_refused(x_start, y_start) || position_refused(x_end, y_end)) {
    return;
  }
  const Pen pen = pen_of(colour);
  if (fill == GUI_FILLED && spans_hold(0, line_width)) {
    // Rows y_start to y_end - 1, each a line of points from x_start to x_end.
    const int32_t left = x_start < x_end ? x_start : x_end;
    const int32_t right = x_start < x_end ? x_end : x_start;
    fill_dots(left, right, y_start, int32_t{y_end} - 1, line_width, pen);
    return;
  }
  if (fill == GUI_FILLED) {
    for (uint16_t y = y_start; y < y_end; ++y) {
      draw_line(x_start, y, x_end, y, pen, line_width, GUI_LINE_SOLID);
    }
    return;
  }
  draw_line(x_start, y_start, x_end, y_start, pen, line_width, GUI_LINE_SOLID);
  draw_line(x_start, y_start, x_start, y_end, pen, line_width, GUI_LINE_SOLID);
  draw_line(x_end, y_start, x_end, y_end, pen, line_width, GUI_LINE_SOLID);
  draw_line(x_start, y_end, x_end, y_end, pen, line_width, GUI_LINE_SOLID);
}

void Gui_Draw_Circle(uint16_t x_center, uint16_t y_center, uint16_t radius, uint16_t colour,
                     int32_t fill, uint32_t line_width) {
  if (position_refused(x_center, y_center)) {
    printf("ERR:circle center point out of screen area!\r\n");
    return;
  }
  const Pen pen = pen_of(colour);
  if (fill == GUI_FILLED && spans_hold(radius, line_width)) {
    fill_disc(x_center, y_center, radius, line_width, pen);
    return;
  }
  walk_circle(x_center, y_center, radius, pen, fill, line_width);
}

/* ---- Text ---- */

namespace {

// The cell of a code without a glyph, in the background colour. Its position has passed
// the edge test, so the cell's far corner needs no wrap.
void draw_empty_cell(uint16_t x, uint16_t y, const FontRecord* font, uint16_t background) {
  if (background == GUI_TRANSPARENT) {
    return;
  }
  fill_block(x, x + int32_t{font->width} - 1, y, y + int32_t{font->height} - 1, pen_of(background));
}

// Calls visit(k) for each ink pixel k of a glyph row `width` pixels wide, left to right,
// reading the row's bytes four to a word. Only set bits are visited; bits past the width
// are never ink.
template <typename Visit>
inline void for_each_ink(const uint8_t* glyph_row, uint32_t width, Visit visit) {
  for (uint32_t start = 0; start < width; start += 32) {
    const uint32_t pixels = width - start < 32 ? width - start : 32;
    uint32_t bits = 0;
    for (uint32_t b = 0; b * 8 < pixels; ++b) {
      bits |= uint32_t{glyph_row[start / 8 + b]} << (24 - 8 * b);
    }
    bits &= pixels == 32 ? ~0u : ~(~0u >> pixels);
    while (bits != 0) {
      const auto k = static_cast<uint32_t>(std::countl_zero(bits));
      visit(start + k);
      bits &= ~(0x80000000u >> k);
    }
  }
}

// The ink of a glyph alone, row by row from the top and left to right within a row. A cell
// wholly on the canvas is placed once: on a canvas turned a quarter each glyph row runs down
// one plane column, the same bit of a byte in each plane row, and on an upright one along a
// plane row. A cell at an edge is marked and clipped pixel by pixel.
[[gnu::flatten]] void draw_ink(uint16_t x, uint16_t y, const uint8_t* glyph, uint16_t width,
                               uint16_t height, uint16_t row_bytes, uint16_t foreground) {
  const Pen ink = pen_of(foreground);
  BlockOnPlane at;
  if (!place_block(ink.at, x, x + int32_t{width} - 1, y, y + int32_t{height} - 1, at)) {
    for (uint32_t i = 0; i < height; ++i, glyph += row_bytes) {
      const auto py = static_cast<uint16_t>(y + i);
      for_each_ink(glyph, width,
                   [&](uint32_t k) { set_pixel(static_cast<uint16_t>(x + k), py, ink); });
    }
    return;
  }
  for (uint32_t i = 0; i < height; ++i, glyph += row_bytes) {
    const int32_t column = at.column + static_cast<int32_t>(i) * at.column_per_y;
    const int32_t row = at.row + static_cast<int32_t>(i) * at.row_per_y;
    if (at.column_per_x == 0) {
      const PixelMark m = pixel_mark(bit_of(column), ink.marks);
      const uint32_t first = index_of(column, row);
      const int32_t stride = at.row_per_x * Image.row_bytes;
      for_each_ink(glyph, width, [&](uint32_t k) {
        mark_byte(first + static_cast<uint32_t>(static_cast<int32_t>(k) * stride), m);
      });
    } else {
      for_each_ink(glyph, width, [&](uint32_t k) {
        mark_pixel(column + static_cast<int32_t>(k) * at.column_per_x, row, ink.marks);
      });
    }
  }
}

// Every pixel of a glyph's cell, ink in the foreground and paper in the background, row by
// row from the top and left to right within a row.
[[gnu::flatten]] void draw_cell(uint16_t x, uint16_t y, const uint8_t* glyph, uint16_t width,
                                uint16_t height, uint16_t foreground, uint16_t background) {
  const Pen ink = pen_of(foreground);
  const Pen paper = pen_of(background);
  for (uint32_t i = 0; i < height; ++i) {
    const auto py = static_cast<uint16_t>(y + i);
    for (uint32_t j = 0; j < width; ++j) {
      const bool inked = (glyph[j / 8u] & (0x80u >> (j % 8u))) != 0;
      set_pixel(static_cast<uint16_t>(x + j), py, inked ? ink : paper);
    }
    glyph += row_bytes_for(width);
  }
}

}  // namespace

void Gui_Draw_Char(uint16_t x, uint16_t y, uint8_t character, const FontRecord* font,
                   uint16_t background, uint16_t foreground) {
  if (position_refused(x, y) || font == nullptr) {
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
  if (position_refused(x, y)) {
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

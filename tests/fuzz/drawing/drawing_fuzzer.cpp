// The drawing library fuzzed: the input is a list of calls with arbitrary arguments, every
// operation of the library, all five fonts, every rotation and mirror. Beyond what the
// sanitizers catch, after every call:
//   - the canvas record holds what the set-up calls gave it, and nothing else changed it;
//   - no call but Gui_Clear and Gui_DrawBitMap wrote a plane byte past the canvas or a
//     padding bit at the end of a canvas row, and those two wrote only the canvas's bytes;
//   - Gui_SetPixel changed at most one bit of each plane, the same bit in both;
//   - Gui_DrawBitMap copied the canvas's bytes into its target and changed nothing else;
//   - a pixel, window, point, line, rectangle, circle or character left both planes as the
//     reference (tests/gui/reference_drawing.h), which walks every pixel on its own, leaves
//     them from the same planes, in the same paint mode;
//   - a canary of ours, and a buffer that only Gui_DrawBitMap may write, stayed as they were.
//
// The input, front to back: a byte naming the call (modulo the number of calls), then its
// arguments as the readers below take them.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gui/epd_gui.h"
#include "tests/fuzz/byte_reader.h"
#include "tests/gui/reference_drawing.h"

namespace {

using epdfuzz::ByteReader;

// The pixel writes one input may make, counted before each call. The library bounds none of
// its loops: a centred dot of size n marks (2n - 1)^2 pixels, a line walks up to 65536
// positions with a dot at each, a filled circle of radius r about 8r^2 dots. A call that
// would pass the budget is skipped, which keeps every input well under a second while each
// argument stays arbitrary.
constexpr std::uint64_t kPixelBudget = std::uint64_t{1} << 20;
constexpr std::size_t kMaxText = 64;
constexpr std::size_t kPlaneBytes = GUI_PLANE_BYTES;
constexpr std::uint8_t kCanaryByte = 0xA5;

std::uint8_t canary[64];

// A buffer of a plane's size, off the planes: a target for Gui_DrawBitMap, which alone may
// write it. On the heap, so that the sanitizer knows its exact end.
std::vector<std::uint8_t>& own_buffer() {
  static std::vector<std::uint8_t> buffer(kPlaneBytes);
  return buffer;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "drawing fuzzer: %s\n", what);
  std::abort();
}

// ---- Arguments -----------------------------------------------------------------------------

// Positions near the canvas mostly (0 to 511, past every edge of the panel's sizes), else
// anywhere in the 16-bit range, where sums and differences wrap.
std::uint16_t position(ByteReader& in) {
  const auto near = in.next<std::uint8_t>() < 0xC0;
  const auto v = in.next<std::uint16_t>();
  return near ? static_cast<std::uint16_t>(v & 0x1FF) : v;
}

// Canvas sizes: up to 511 mostly, else up to 32767 (as wide as a plane can be, one row
// high), else anything, which Image_Init may refuse.
std::uint16_t extent(ByteReader& in) {
  const auto range = in.next<std::uint8_t>();
  const auto v = in.next<std::uint16_t>();
  if (range < 0xC0) {
    return static_cast<std::uint16_t>(v & 0x1FF);
  }
  return range < 0xF0 ? static_cast<std::uint16_t>(v & 0x7FFF) : v;
}

std::uint16_t colour(ByteReader& in) {
  switch (in.next<std::uint8_t>() % 4) {
    case 0:
      return GUI_BLACK;
    case 1:
      return GUI_RED;
    case 2:
      return GUI_WHITE;
    default:
      return in.next<std::uint16_t>();
  }
}

// Dot sizes and line widths: 0 to 8 mostly, else any 32-bit value (the budget decides).
std::uint32_t dot_size(ByteReader& in) {
  const auto v = in.next<std::uint8_t>();
  return v < 0xF0 ? v % 9u : in.next<std::uint32_t>();
}

// Styles and fill selectors: 0, 1 or 2 mostly, else any value.
std::int32_t selector(ByteReader& in) {
  const auto v = in.next<std::uint8_t>();
  return v < 0xF0 ? v % 3 : in.next<std::int32_t>();
}

std::uint16_t rotation(ByteReader& in) {
  static constexpr std::uint16_t kQuarterTurns[] = {0, 90, 180, 270};
  const auto v = in.next<std::uint8_t>();
  return v < 0xF0 ? kQuarterTurns[v % 4] : in.next<std::uint16_t>();
}

const FontRecord* font(ByteReader& in) {
  static const FontRecord* const kFonts[] = {&Font8, &Font12, &Font16, &Font20, &Font24, nullptr};
  return kFonts[in.next<std::uint8_t>() % 6];
}

std::uint8_t* buffer(ByteReader& in) {
  std::uint8_t* const choices[] = {BWimage, RWimage, own_buffer().data(), nullptr};
  return choices[in.next<std::uint8_t>() % 4];
}

// ---- Costs, in pixel writes ----------------------------------------------------------------

std::uint64_t dot_cost(std::uint32_t size, std::int32_t style) {
  // The side wraps as the library's unsigned 32-bit count does.
  std::uint64_t side = size;
  if (style == GUI_DOT_CENTRED) {
    side = size == 0 ? 0 : static_cast<std::uint32_t>(2 * size - 1);
  }
  return side * side;
}

std::uint64_t line_cost(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                        std::uint32_t width) {
  const std::uint64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
  const std::uint64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
  const std::uint64_t dot = dot_cost(width, GUI_DOT_CENTRED);
  return ((dx > dy ? dx : dy) + 1) * (dot > 0 ? dot : 1);
}

std::uint64_t cell_cost(const FontRecord* f) {
  return f ? std::uint64_t{f->width} * f->height : 0;
}

std::uint64_t span(std::uint16_t from, std::uint16_t to) {
  return to > from ? to - from : 0;
}

// ---- What must hold ------------------------------------------------------------------------

// The record as the set-up calls make it, worked out here from their documented effect.
GuiImage expected_record;

void expect_init(std::uint8_t* image, std::uint16_t width, std::uint16_t height,
                 std::uint16_t rotate, std::uint16_t colour_value) {
  const std::uint16_t row_bytes = static_cast<std::uint16_t>(width / 8 + (width % 8 != 0));
  if (std::uint32_t{row_bytes} * height > kPlaneBytes) {
    return;  // refused: the record keeps what it held
  }
  const bool upright = rotate == 0 || rotate == 180;
  expected_record = {image,
                     upright ? width : height,
                     upright ? height : width,
                     width,
                     height,
                     colour_value,
                     rotate,
                     1,
                     row_bytes,
                     height};
}

void check_record() {
  const GuiImage& a = Image;
  const GuiImage& e = expected_record;
  if (a.data != e.data || a.width != e.width || a.height != e.height ||
      a.plane_width != e.plane_width || a.plane_height != e.plane_height || a.colour != e.colour ||
      a.rotate != e.rotate || a.mirror != e.mirror || a.row_bytes != e.row_bytes ||
      a.row_count != e.row_count) {
    fail("the canvas record changed other than by a set-up call");
  }
}

// Everything a call may write, as it was before the call.
struct Memory {
  std::uint8_t black[kPlaneBytes];
  std::uint8_t red[kPlaneBytes];
  std::uint8_t own[kPlaneBytes];
};

void take(Memory& m) {
  std::memcpy(m.black, BWimage, kPlaneBytes);
  std::memcpy(m.red, RWimage, kPlaneBytes);
  std::memcpy(m.own, own_buffer().data(), kPlaneBytes);
}

std::size_t canvas_bytes() {
  return std::size_t{Image.row_bytes} * Image.row_count;
}

bool same(const std::uint8_t* a, const std::uint8_t* b, std::size_t from, std::size_t to) {
  return from >= to || std::memcmp(a + from, b + from, to - from) == 0;
}

void check_untouched(const Memory& before, bool planes, bool own) {
  if (planes &&
      !(same(BWimage, before.black, 0, kPlaneBytes) && same(RWimage, before.red, 0, kPlaneBytes))) {
    fail("a call that draws nothing changed a plane");
  }
  if (own && !same(own_buffer().data(), before.own, 0, kPlaneBytes)) {
    fail("a buffer that only Gui_DrawBitMap may write changed");
  }
}

void check_past_canvas(const Memory& before) {
  const std::size_t end = canvas_bytes();
  if (!same(BWimage, before.black, end, kPlaneBytes) ||
      !same(RWimage, before.red, end, kPlaneBytes)) {
    fail("a plane byte past the canvas changed");
  }
}

void check_padding(const Memory& before) {
  const unsigned used = Image.plane_width % 8u;
  if (used == 0 || Image.row_bytes == 0) {
    return;
  }
  const auto padding = static_cast<std::uint8_t>(0xFFu >> used);
  for (std::size_t r = 0; r < Image.row_count; ++r) {
    const std::size_t last = r * Image.row_bytes + Image.row_bytes - 1u;
    if (((BWimage[last] ^ before.black[last]) | (RWimage[last] ^ before.red[last])) & padding) {
      fail("a padding bit past the last pixel column changed");
    }
  }
}

// At most one bit of each plane changed, and the same bit where both did.
void check_one_pixel(const Memory& before) {
  std::size_t at[2] = {kPlaneBytes, kPlaneBytes};
  std::uint8_t flipped[2] = {0, 0};
  const std::uint8_t* now[2] = {BWimage, RWimage};
  const std::uint8_t* was[2] = {before.black, before.red};
  for (int p = 0; p < 2; ++p) {
    for (std::size_t i = 0; i < kPlaneBytes; ++i) {
      const auto x = static_cast<std::uint8_t>(now[p][i] ^ was[p][i]);
      if (x == 0) {
        continue;
      }
      if (at[p] != kPlaneBytes || (x & (x - 1)) != 0) {
        fail("Gui_SetPixel changed more than one bit of a plane");
      }
      at[p] = i;
      flipped[p] = x;
    }
  }
  if (at[0] != kPlaneBytes && at[1] != kPlaneBytes &&
      (at[0] != at[1] || flipped[0] != flipped[1])) {
    fail("Gui_SetPixel changed different pixels in the two planes");
  }
}

void check_cleared(std::uint16_t value) {
  const auto fill = static_cast<std::uint8_t>(value & 0xFF);
  for (std::size_t i = 0; i < canvas_bytes(); ++i) {
    if (BWimage[i] != fill || RWimage[i] != fill) {
      fail("Gui_Clear left a canvas byte unfilled");
    }
  }
}

void check_copied(const Memory& before, const std::uint8_t* bitmap) {
  std::uint8_t* target = Image.data;
  if (target == nullptr || bitmap == nullptr) {
    check_untouched(before, true, true);
    return;
  }
  const std::size_t end = canvas_bytes();
  if (std::memcmp(target, bitmap, end) != 0) {
    fail("Gui_DrawBitMap did not copy the canvas's bytes");
  }
  check_past_canvas(before);
  const bool own = target == own_buffer().data();
  if (own && !same(own_buffer().data(), before.own, end, kPlaneBytes)) {
    fail("Gui_DrawBitMap wrote past the canvas's bytes");
  }
  if ((target != BWimage && !same(BWimage, before.black, 0, kPlaneBytes)) ||
      (target != RWimage && !same(RWimage, before.red, 0, kPlaneBytes)) ||
      (!own && !same(own_buffer().data(), before.own, 0, kPlaneBytes))) {
    fail("Gui_DrawBitMap wrote outside its target");
  }
}

// The reference's planes from the planes before the call, against the library's after it.
void check_like_reference(const Memory& before,
                          const std::function<void(const gui_reference::Canvas&)>& reference,
                          bool paint_over) {
  static Memory expected;
  std::memcpy(expected.black, before.black, kPlaneBytes);
  std::memcpy(expected.red, before.red, kPlaneBytes);
  reference({Image, expected.black, expected.red, paint_over});
  if (!same(BWimage, expected.black, 0, kPlaneBytes) ||
      !same(RWimage, expected.red, 0, kPlaneBytes)) {
    fail("a drawing call left other planes than the pixel-by-pixel reference");
  }
}

void check_canary() {
  for (std::uint8_t b : canary) {
    if (b != kCanaryByte) {
      fail("the canary changed");
    }
  }
}

// ---- The calls -----------------------------------------------------------------------------

enum class Kind { kSetUp, kPixel, kDrawing, kClear, kBitMap };

class Session {
 public:
  explicit Session(ByteReader& in) : in_(in) {}

  void step() {
    take(before_);
    reference_ = nullptr;
    const Kind kind = call();
    if (reference_) {
      check_like_reference(before_, reference_, paint_over_);
    }
    check_record();
    check_canary();
    switch (kind) {
      case Kind::kSetUp:
        check_untouched(before_, true, true);
        return;
      case Kind::kPixel:
        check_one_pixel(before_);
        [[fallthrough]];
      case Kind::kDrawing:
        check_past_canvas(before_);
        check_padding(before_);
        check_untouched(before_, false, true);
        return;
      case Kind::kClear:
        check_cleared(cleared_with_);
        check_past_canvas(before_);
        check_untouched(before_, false, true);
        return;
      case Kind::kBitMap:
        check_copied(before_, copied_from_);
        return;
    }
  }

 private:
  // Spends `cost` pixel writes, or says that the call must be skipped.
  bool afford(std::uint64_t cost) {
    if (cost > budget_) {
      return false;
    }
    budget_ -= cost;
    return true;
  }

  Kind call() {
    switch (in_.next<std::uint8_t>() % 17) {
      case 0:
        return image_init();
      case 1:
        return select_image();
      case 2:
        return set_rotate();
      case 3:
        return set_mirror();
      case 4:
        return set_pixel();
      case 5:
        return clear();
      case 6:
        return clear_windows();
      case 7:
        return draw_bitmap();
      case 8:
        return draw_point();
      case 9:
        return draw_line();
      case 10:
        return draw_rectangle();
      case 11:
        return draw_circle();
      case 12:
        return draw_char();
      case 13:
        return draw_str();
      case 14:
        return draw_num();
      case 15:
        return draw_time();
      default:
        return set_paint();
    }
  }

  Kind image_init() {
    std::uint8_t* image = buffer(in_);
    const std::uint16_t width = extent(in_);
    const std::uint16_t height = extent(in_);
    const std::uint16_t rotate = rotation(in_);
    const std::uint16_t c = colour(in_);
    Image_Init(image, width, height, rotate, c);
    expect_init(image, width, height, rotate, c);
    return Kind::kSetUp;
  }

  Kind select_image() {
    std::uint8_t* image = buffer(in_);
    Gui_SelectImage(image);
    expected_record.data = image;
    return Kind::kSetUp;
  }

  Kind set_rotate() {
    const std::uint16_t rotate = rotation(in_);
    Gui_SetRotate(rotate);
    if (rotate == 0 || rotate == 90 || rotate == 180 || rotate == 270) {
      expected_record.rotate = rotate;
    }
    return Kind::kSetUp;
  }

  Kind set_mirror() {
    const auto mirror = in_.next<std::uint8_t>();
    Gui_SetMirror(mirror);
    if (mirror <= 3) {
      expected_record.mirror = mirror;
    }
    return Kind::kSetUp;
  }

  Kind set_paint() {
    const std::int32_t mode = selector(in_);
    Gui_SetPaint(mode);
    if (mode == GUI_PAINT_OWN_PLANE || mode == GUI_PAINT_OVER) {
      paint_over_ = mode == GUI_PAINT_OVER;
    }
    return Kind::kSetUp;
  }

  Kind set_pixel() {
    const std::uint16_t x = position(in_);
    const std::uint16_t y = position(in_);
    const std::uint16_t c = colour(in_);
    Gui_SetPixel(x, y, c);
    reference_ = [=](const gui_reference::Canvas& r) { gui_reference::set_pixel(r, x, y, c); };
    return Kind::kPixel;
  }

  Kind clear() {
    cleared_with_ = in_.next<std::uint16_t>();
    Gui_Clear(cleared_with_);
    return Kind::kClear;
  }

  Kind clear_windows() {
    const std::uint16_t x0 = position(in_);
    const std::uint16_t y0 = position(in_);
    const std::uint16_t x1 = position(in_);
    const std::uint16_t y1 = position(in_);
    const std::uint16_t c = colour(in_);
    if (afford(span(x0, x1) * span(y0, y1))) {
      Gui_ClearWindows(x0, y0, x1, y1, c);
      reference_ = [=](const gui_reference::Canvas& r) {
        gui_reference::clear_windows(r, x0, y0, x1, y1, c);
      };
    }
    return Kind::kDrawing;
  }

  Kind draw_bitmap() {
    // What the bytes are matters less than where they go: a pattern of one input byte.
    const auto seed = in_.next<std::uint8_t>();
    bitmap_.resize(kPlaneBytes);
    for (std::size_t i = 0; i < kPlaneBytes; ++i) {
      bitmap_[i] = static_cast<std::uint8_t>(seed ^ (i * 37));
    }
    copied_from_ = in_.next<std::uint8_t>() % 8 == 0 ? nullptr : bitmap_.data();
    Gui_DrawBitMap(copied_from_);
    return Kind::kBitMap;
  }

  Kind draw_point() {
    const std::uint16_t x = position(in_);
    const std::uint16_t y = position(in_);
    const std::uint16_t c = colour(in_);
    const std::uint32_t size = dot_size(in_);
    const std::int32_t style = selector(in_);
    if (afford(dot_cost(size, style))) {
      Gui_Draw_Point(x, y, c, size, style);
      reference_ = [=](const gui_reference::Canvas& r) {
        gui_reference::point(r, x, y, c, size, style);
      };
    }
    return Kind::kDrawing;
  }

  Kind draw_line() {
    const std::uint16_t x0 = position(in_);
    const std::uint16_t y0 = position(in_);
    const std::uint16_t x1 = position(in_);
    const std::uint16_t y1 = position(in_);
    const std::uint16_t c = colour(in_);
    const std::uint32_t width = dot_size(in_);
    const std::int32_t style = selector(in_);
    if (afford(line_cost(x0, y0, x1, y1, width))) {
      Gui_Draw_Line(x0, y0, x1, y1, c, width, style);
      reference_ = [=](const gui_reference::Canvas& r) {
        gui_reference::line(r, x0, y0, x1, y1, c, width, style);
      };
    }
    return Kind::kDrawing;
  }

  Kind draw_rectangle() {
    const std::uint16_t x0 = position(in_);
    const std::uint16_t y0 = position(in_);
    const std::uint16_t x1 = position(in_);
    const std::uint16_t y1 = position(in_);
    const std::uint16_t c = colour(in_);
    const std::int32_t fill = selector(in_);
    const std::uint32_t width = dot_size(in_);
    const std::uint64_t cost = fill == GUI_FILLED ? span(y0, y1) * line_cost(x0, 0, x1, 0, width)
                                                  : 2 * line_cost(x0, 0, x1, 0, width) +
                                                        2 * line_cost(0, y0, 0, y1, width);
    if (afford(cost)) {
      Gui_Draw_Rectangle(x0, y0, x1, y1, c, fill, width);
      reference_ = [=](const gui_reference::Canvas& r) {
        gui_reference::rectangle(r, x0, y0, x1, y1, c, fill, width);
      };
    }
    return Kind::kDrawing;
  }

  Kind draw_circle() {
    const std::uint16_t x = position(in_);
    const std::uint16_t y = position(in_);
    const std::uint16_t radius = position(in_);
    const std::uint16_t c = colour(in_);
    const std::int32_t fill = selector(in_);
    const std::uint32_t width = dot_size(in_);
    const std::uint64_t dot = dot_cost(width, GUI_DOT_CENTRED);
    const std::uint64_t per_pass = fill == GUI_FILLED ? std::uint64_t{radius} + 1 : 1;
    if (afford(std::uint64_t{radius} * per_pass * 8 * (dot > 0 ? dot : 1))) {
      Gui_Draw_Circle(x, y, radius, c, fill, width);
      reference_ = [=](const gui_reference::Canvas& r) {
        gui_reference::circle(r, x, y, radius, c, fill, width);
      };
    }
    return Kind::kDrawing;
  }

  Kind draw_char() {
    const std::uint16_t x = position(in_);
    const std::uint16_t y = position(in_);
    const auto code = in_.next<std::uint8_t>();
    const FontRecord* f = font(in_);
    const std::uint16_t background = colour(in_);
    const std::uint16_t foreground = colour(in_);
    if (afford(cell_cost(f))) {
      Gui_Draw_Char(x, y, code, f, background, foreground);
      if (f != nullptr) {
        reference_ = [=](const gui_reference::Canvas& r) {
          gui_reference::character(r, x, y, code, *f, background, foreground);
        };
      }
    }
    return Kind::kDrawing;
  }

  Kind draw_str() {
    const std::uint16_t x = position(in_);
    const std::uint16_t y = position(in_);
    const FontRecord* f = font(in_);
    const std::uint16_t background = colour(in_);
    const std::uint16_t foreground = colour(in_);
    const std::string text = in_.text(kMaxText);
    if (afford(text.size() * cell_cost(f))) {
      Gui_Draw_Str(x, y, text.c_str(), f, background, foreground);
    }
    return Kind::kDrawing;
  }

  Kind draw_num() {
    const std::uint16_t x = position(in_);
    const std::uint16_t y = position(in_);
    const auto value = in_.next<std::int32_t>();
    const FontRecord* f = font(in_);
    const std::uint16_t background = colour(in_);
    const std::uint16_t foreground = colour(in_);
    if (afford(11 * cell_cost(f))) {  // a sign and ten digits
      Gui_Draw_Num(x, y, value, f, background, foreground);
    }
    return Kind::kDrawing;
  }

  Kind draw_time() {
    const std::uint16_t x = position(in_);
    const std::uint16_t y = position(in_);
    GuiTime t{in_.next<std::uint16_t>(), in_.next<std::uint8_t>(), in_.next<std::uint8_t>(),
              in_.next<std::uint8_t>(),  in_.next<std::uint8_t>(), in_.next<std::uint8_t>()};
    const GuiTime* time = in_.next<std::uint8_t>() % 8 == 0 ? nullptr : &t;
    const FontRecord* f = font(in_);
    const std::uint16_t background = colour(in_);
    const std::uint16_t foreground = colour(in_);
    if (afford(8 * cell_cost(f))) {
      Gui_draw_time(x, y, time, f, background, foreground);
    }
    return Kind::kDrawing;
  }

  ByteReader& in_;
  std::uint64_t budget_ = kPixelBudget;
  bool paint_over_ = false;
  // What the reference draws for the call just made, if it can tell.
  std::function<void(const gui_reference::Canvas&)> reference_;
  Memory before_;
  std::uint16_t cleared_with_ = 0;
  std::vector<std::uint8_t> bitmap_;
  const std::uint8_t* copied_from_ = nullptr;
};

// The library's state as at program start: record and planes all zero.
void start_over() {
  Image = GuiImage{};
  Gui_SetPaint(GUI_PAINT_OWN_PLANE);
  expected_record = GuiImage{};
  std::memset(BWimage, 0, kPlaneBytes);
  std::memset(RWimage, 0, kPlaneBytes);
  std::fill(own_buffer().begin(), own_buffer().end(), 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A circle centred off the canvas prints a line on standard output; thousands of them
  // would only slow the run.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::abort();
  }
  std::memset(canary, kCanaryByte, sizeof canary);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_over();
  ByteReader in(data, size);
  Session session(in);
  while (!in.empty()) {
    session.step();
  }
  return 0;
}

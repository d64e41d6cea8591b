// Helpers for the drawing library's tests: a fixture that puts the global canvas in a known
// state, readers that see the planes as logical pixels of the demo's landscape canvas, and
// small fonts whose glyphs the tests know.
#ifndef EPD_TESTS_GUI_CANVAS_SUPPORT_H
#define EPD_TESTS_GUI_CANVAS_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "gui/epd_gui.h"

namespace gui_test {

// The demo canvas: landscape, 250 logical columns by 122 rows on planes of 122 x 250.
constexpr int kWidth = 250;
constexpr int kHeight = 122;
constexpr int kPlaneWidth = 122;
constexpr int kPlaneHeight = 250;
constexpr int kRowBytes = 16;
constexpr int kPlaneBytes = kRowBytes * kPlaneHeight;

struct Pixel {
  int x;
  int y;
  auto operator<=>(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pixel& p);

using PixelSet = std::set<Pixel>;

// Every pixel from (x0, y0) to (x1, y1), both corners included.
PixelSet Rect(int x0, int y0, int x1, int y1);
// The one-pixel frame of that rectangle.
PixelSet Border(int x0, int y0, int x1, int y1);
PixelSet Union(std::initializer_list<PixelSet> sets);
PixelSet Minus(const PixelSet& a, const PixelSet& b);

// The pixels that centred dots of the given size at these 1-based point positions leave on
// the demo canvas: a point off the canvas (below 0 or past width/height) is dropped whole,
// the square of a kept point is clipped to the canvas.
PixelSet DotPixels(const std::vector<Pixel>& points, int dot_size = 1);

// Logical pixels of the demo configuration (rotate 270, mirror 1): plane column 121 - y,
// plane row 249 - x. Black is a 0 bit in BWimage, red a 0 bit in RWimage.
bool IsBlack(int x, int y);
bool IsRed(int x, int y);
PixelSet BlackPixels();
PixelSet RedPixels();

int ZeroBits(const uint8_t* plane);
// The six bit columns past the 122 pixels of each plane row are all still 1.
bool PaddingIntact(const uint8_t* plane);

// Zeroes the record and both planes, as at program start.
void ResetCanvas();
// The demo's set-up: both Image_Init calls, then a white page.
void InitDemoCanvas();

class CanvasTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetCanvas(); }
};

class DemoCanvasTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    InitDemoCanvas();
  }
};

// A font made for a test: 95 glyphs for the codes 32 to 126 in the table layout of the real
// fonts, whose ink is whatever `ink(code, row, column)` says. The table lives on the heap at
// its exact size, so a read past it is caught by the address sanitizer.
class TestFont {
 public:
  using InkFn = std::function<bool(int code, int row, int column)>;
  TestFont(uint16_t width, uint16_t height, InkFn ink);
  TestFont(const TestFont&) = delete;
  TestFont& operator=(const TestFont&) = delete;

  const FontRecord* font() const { return &record_; }
  int width() const { return record_.width; }
  int height() const { return record_.height; }
  bool ink(int code, int row, int column) const { return ink_(code, row, column); }
  size_t table_size() const { return table_.size(); }

 private:
  std::vector<uint8_t> table_;
  FontRecord record_;
  InkFn ink_;
};

// Every pixel of every glyph inked.
TestFont SolidFont(uint16_t width, uint16_t height);
// One ink pixel per row, at column (row + code) mod width: each code has a glyph of its own
// and every byte of every row is used.
TestFont StripeFont(uint16_t width, uint16_t height);

// The canvas pixels that the ink of `code` covers in a cell whose top-left pixel is (x, y),
// positions taken modulo 65536 and clipped to the canvas.
PixelSet GlyphInk(const TestFont& font, int code, int x, int y);
// The canvas pixels of that whole cell.
PixelSet CellPixels(const TestFont& font, int x, int y);

struct Geometry {
  uint16_t width;
  uint16_t height;
};
// The glyph sizes of the five fonts.
inline constexpr Geometry kFontGeometries[] = {{5, 8}, {7, 12}, {11, 16}, {14, 20}, {17, 24}};

}  // namespace gui_test

#endif  // EPD_TESTS_GUI_CANVAS_SUPPORT_H

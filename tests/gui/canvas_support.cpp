/*
 * Works out which canvas pixels a drawing should mark and reads back which ones the image planes
 * really hold, both as sets of canvas coordinates, so a test can compare the two directly.
 * Expected sets come from rectangles, dots and glyph cells; actual ones are decoded from the
 * global planes BWimage and RWimage, where a zero bit is ink. The planes are shared state, so what
 * a read returns depends on the last reset, initialisation or drawing.
 */
#include "tests/gui/canvas_support.h"

#include <cstring>
#include <utility>

namespace gui_test {

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
  return out << "(" << p.x << ", " << p.y << ")";
}

PixelSet Rect(int x0, int y0, int x1, int y1) {
  PixelSet out;
  for (int x = x0; x <= x1; ++x) {
    for (int y = y0; y <= y1; ++y) {
      out.insert({x, y});
    }
  }
  return out;
}

PixelSet Border(int x0, int y0, int x1, int y1) {
  // Both corners are inclusive. A box under three pixels wide or high has an empty inner
  // rectangle, so all of it counts as border.
  return Minus(Rect(x0, y0, x1, y1), Rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1));
}

PixelSet Union(std::initializer_list<PixelSet> sets) {
  PixelSet out;
  for (const PixelSet& s : sets) {
    out.insert(s.begin(), s.end());
  }
  return out;
}

PixelSet Minus(const PixelSet& a, const PixelSet& b) {
  PixelSet out;
  for (const Pixel& p : a) {
    if (!b.contains(p)) {
      out.insert(p);
    }
  }
  return out;
}

namespace {

bool OnCanvas(int x, int y) {
  return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

int PlaneBit(const uint8_t* plane, int x, int y) {
  // The canvas lies turned in the plane: canvas y runs backwards along a plane row and x backwards
  // over the rows, so (0, 0) is the last pixel of the last row. Nothing checks the range here;
  // callers must pass canvas coordinates.
  const int column = kPlaneWidth - 1 - y;
  const int row = kPlaneHeight - 1 - x;
  return (plane[row * kRowBytes + column / 8] >> (7 - column % 8)) & 1;
}

PixelSet ZeroPixels(const uint8_t* plane) {
  PixelSet out;
  for (int x = 0; x < kWidth; ++x) {
    for (int y = 0; y < kHeight; ++y) {
      if (PlaneBit(plane, x, y) == 0) {
        out.insert({x, y});
      }
    }
  }
  return out;
}

}  // namespace

PixelSet DotPixels(const std::vector<Pixel>& points, int dot_size) {
  PixelSet out;
  for (const Pixel& p : points) {
    // Points are one-based, yet 0 passes as well: with size 1 it lands on -1 and is dropped below,
    // while x = kWidth marks the last column. Size 2 at x = 5 covers columns 3 to 5.
    if (p.x < 0 || p.x > kWidth || p.y < 0 || p.y > kHeight) {
      continue;
    }
    for (int dx = 1 - dot_size; dx < dot_size; ++dx) {
      for (int dy = 1 - dot_size; dy < dot_size; ++dy) {
        const Pixel q{p.x - 1 + dx, p.y - 1 + dy};
        if (OnCanvas(q.x, q.y)) {
          out.insert(q);
        }
      }
    }
  }
  return out;
}

bool IsBlack(int x, int y) {
  return PlaneBit(BWimage, x, y) == 0;
}
bool IsRed(int x, int y) {
  return PlaneBit(RWimage, x, y) == 0;
}
PixelSet BlackPixels() {
  return ZeroPixels(BWimage);
}
PixelSet RedPixels() {
  return ZeroPixels(RWimage);
}

// Counts over whole bytes, so zeroed padding bits add to the total though they belong to no canvas
// pixel.
int ZeroBits(const uint8_t* plane) {
  int zeros = 0;
  for (int i = 0; i < kPlaneBytes; ++i) {
    zeros += 8 - __builtin_popcount(plane[i]);
  }
  return zeros;
}

bool PaddingIntact(const uint8_t* plane) {
  for (int row = 0; row < kPlaneHeight; ++row) {
    // The low six bits of a row's last byte lie past the image and must stay 1: 0xBF passes, 0xDF
    // does not.
    if ((plane[row * kRowBytes + kRowBytes - 1] & 0x3F) != 0x3F) {
      return false;
    }
  }
  return true;
}

void ResetCanvas() {
  std::memset(&Image, 0, sizeof Image);
  std::memset(BWimage, 0, sizeof BWimage);
  std::memset(RWimage, 0, sizeof RWimage);
}

void InitDemoCanvas() {
  Image_Init(BWimage, kPlaneWidth, kPlaneHeight, 270, 255);
  Image_Init(RWimage, kPlaneWidth, kPlaneHeight, 270, 255);
  Gui_Clear(255);
}

TestFont::TestFont(uint16_t width, uint16_t height, InkFn ink)
    : record_{nullptr, width, height}, ink_(std::move(ink)) {
  const int row_bytes = (width + 7) / 8;
  table_.assign(size_t{95} * height * row_bytes, 0);
  for (int code = 32; code <= 126; ++code) {
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        if (ink_(code, row, column)) {
          const size_t at = (size_t(code - 32) * height + row) * row_bytes + column / 8;
          table_[at] |= static_cast<uint8_t>(0x80 >> (column % 8));
        }
      }
    }
  }
  record_.table = table_.data();
}

TestFont SolidFont(uint16_t width, uint16_t height) {
  return TestFont(width, height, [](int, int, int) { return true; });
}

TestFont StripeFont(uint16_t width, uint16_t height) {
  return TestFont(width, height, [width](int code, int row, int column) {
    return column == (row + code) % width;
  });
}

PixelSet GlyphInk(const TestFont& font, int code, int x, int y) {
  PixelSet out;
  for (int row = 0; row < font.height(); ++row) {
    for (int column = 0; column < font.width(); ++column) {
      // Coordinates wrap at 16 bits: x = 65535 puts column 0 off the canvas and column 1 at 0.
      const int px = (x + column) & 0xFFFF;
      const int py = (y + row) & 0xFFFF;
      if (font.ink(code, row, column) && OnCanvas(px, py)) {
        out.insert({px, py});
      }
    }
  }
  return out;
}

PixelSet CellPixels(const TestFont& font, int x, int y) {
  PixelSet out;
  for (int row = 0; row < font.height(); ++row) {
    for (int column = 0; column < font.width(); ++column) {
      const int px = (x + column) & 0xFFFF;
      const int py = (y + row) & 0xFFFF;
      if (OnCanvas(px, py)) {
        out.insert({px, py});
      }
    }
  }
  return out;
}

}  // namespace gui_test

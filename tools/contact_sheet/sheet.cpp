/*
 * Lays frames out in a grid and paints them with their captions into one RGB buffer. The grid's
 * size is worked out first, and a canvas of that size is filled with the background. Each frame is
 * then drawn with its border, and its caption below it, at a place computed from its index.
 * Drawing does no clipping, so everything relies on the layout having left enough room. The
 * finished buffer is moved out at the end, after which the canvas must not be drawn on.
 */
#include "tools/contact_sheet/sheet.h"

#include <cstdio>

namespace epdsheet {
namespace {

constexpr int kMargin = 10;     // around the sheet and between cells
constexpr int kBorder = 1;      // the line around each frame
constexpr int kCaptionGap = 3;  // between a frame and its caption
constexpr epdsim::Rgb kBackground{0xE4, 0xE4, 0xE4};
constexpr epdsim::Rgb kLine{0x80, 0x80, 0x80};
constexpr epdsim::Rgb kText{0x20, 0x20, 0x20};
constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;

class Canvas {
 public:
  Canvas(int width, int height) : sheet_{width, height, {}} {
    sheet_.rgb.reserve(static_cast<std::size_t>(width) * height * 3);
    for (int i = 0; i < width * height; ++i) {
      sheet_.rgb.insert(sheet_.rgb.end(), {kBackground.r, kBackground.g, kBackground.b});
    }
  }

  // Unchecked: x and y must lie on the sheet.
  void set(int x, int y, epdsim::Rgb c) {
    std::uint8_t* p = &sheet_.rgb[(static_cast<std::size_t>(y) * sheet_.width + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
  }

  // left and top place the picture's own corner; the border lies outside it, starting kBorder
  // pixels earlier.
  void frame(int left, int top, const epdsim::Picture& picture) {
    for (int y = -kBorder; y < epdsim::kViewHeight + kBorder; ++y) {
      for (int x = -kBorder; x < epdsim::kViewWidth + kBorder; ++x) {
        const bool inside = x >= 0 && y >= 0 && x < epdsim::kViewWidth && y < epdsim::kViewHeight;
        set(left + x, top + y, inside ? epdsim::rgb(picture.at(x, y)) : kLine);
      }
    }
  }

  // Each glyph is `height` rows of (width + 7) / 8 bytes, most significant bit leftmost.
  void text(int left, int top, const std::string& line, const FontRecord& font) {
    const int row_bytes = (font.width + 7) / 8;
    for (char c : line) {
      const int code = static_cast<unsigned char>(c);
      if (code >= kFirstGlyph && code <= kLastGlyph) {
        const std::uint8_t* glyph = font.table + (code - kFirstGlyph) * font.height * row_bytes;
        for (int y = 0; y < font.height; ++y) {
          for (int x = 0; x < font.width; ++x) {
            // For x = 9 this tests byte 1 of the row with mask 0x40.
            if (glyph[y * row_bytes + x / 8] & (0x80 >> (x % 8))) {
              set(left + x, top + y, kText);
            }
          }
        }
      }
      // A character outside the glyph range draws nothing but still takes up its width.
      left += font.width;
    }
  }

  Sheet take() { return std::move(sheet_); }

 private:
  Sheet sheet_;
};

}  // namespace

std::string caption(const epdsim::Frame& frame) {
  char text[64];
  std::snprintf(text, sizeof text, "%d  %s  %.1f s", frame.number, epdsim::refresh_name(frame.kind),
                static_cast<double>(frame.time_ns) / 1e9);
  return text;
}

Sheet contact_sheet(const std::vector<epdsim::Frame>& frames, int columns, const FontRecord& font) {
  const int cell_width = epdsim::kViewWidth + 2 * kBorder;
  const int cell_height = epdsim::kViewHeight + 2 * kBorder + kCaptionGap + font.height;
  // Rounded up, so 7 frames in 3 columns take 3 rows. No frames give 0 rows and a sheet that is
  // only a margin high; columns must be above zero.
  const int rows = (static_cast<int>(frames.size()) + columns - 1) / columns;
  Canvas canvas(kMargin + columns * (cell_width + kMargin),
                kMargin + rows * (cell_height + kMargin));
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // With 3 columns, frame 4 lands in column 1 of row 1, both counted from 0.
    const int left = kMargin + static_cast<int>(i) % columns * (cell_width + kMargin);
    const int top = kMargin + static_cast<int>(i) / columns * (cell_height + kMargin);
    canvas.frame(left + kBorder, top + kBorder, frames[i].picture);
    canvas.text(left, top + cell_height - font.height, caption(frames[i]), font);
  }
  return canvas.take();
}

}  // namespace epdsheet

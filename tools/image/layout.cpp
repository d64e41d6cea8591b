// The panel's bitmap forms: plane bitmaps for full pictures, window pictures for glyphs.
//
// Both keep a row's pixels in bytes left to right with the most significant bit first, and
// a 1 bit for paper.
#include <cstdio>

#include "tools/image/image.h"

namespace epdimg {
namespace {

constexpr std::uint8_t bit_mask(int column) {
  return static_cast<std::uint8_t>(0x80 >> (column % 8));
}

void clear_bit(std::uint8_t* row, int column) {
  row[column / 8] &= static_cast<std::uint8_t>(~bit_mask(column));
}

bool bit_is_clear(const std::uint8_t* row, int column) {
  return (row[column / 8] & bit_mask(column)) == 0;
}

}  // namespace

Planes to_planes(const InkImage& landscape) {
  Planes planes;
  planes.black.fill(0xFF);
  planes.red.fill(0xFF);
  // Plane row r is landscape x; bit c of the row is landscape y.
  for (int r = 0; r < kLandscapeWidth; ++r) {
    std::uint8_t* black = planes.black.data() + r * kRowBytes;
    std::uint8_t* red = planes.red.data() + r * kRowBytes;
    for (int c = 0; c < kLandscapeHeight; ++c) {
      switch (landscape.at(r, c)) {
        case Ink::kBlack:
          clear_bit(black, c);
          break;
        case Ink::kRed:
          clear_bit(red, c);
          break;
        case Ink::kWhite:
          break;
      }
    }
  }
  return planes;
}

InkImage from_planes(const Planes& planes) {
  InkImage out(kLandscapeWidth, kLandscapeHeight);
  for (int r = 0; r < kLandscapeWidth; ++r) {
    const std::uint8_t* black = planes.black.data() + r * kRowBytes;
    const std::uint8_t* red = planes.red.data() + r * kRowBytes;
    for (int c = 0; c < kLandscapeHeight; ++c) {
      if (bit_is_clear(red, c)) {
        out.at(r, c) = Ink::kRed;
      } else if (bit_is_clear(black, c)) {
        out.at(r, c) = Ink::kBlack;
      }
    }
  }
  return out;
}

GlyphShape parse_glyph_shape(const std::string& text) {
  int rows = 0;
  int columns = 0;
  char tail = 0;
  const bool parsed = std::sscanf(text.c_str(), "%dx%d%c", &rows, &columns, &tail) == 2;
  if (!parsed || rows < 1 || rows > kLandscapeWidth || columns < 8 || columns > kRowBytes * 8 ||
      columns % 8 != 0) {
    throw ImageError(
        panel_text("--glyph takes WIDTHxHEIGHT, WIDTH 1 to {rows} and HEIGHT a multiple of 8 "
                   "up to {row_bits} (such as 32x64), not '") +
        text + "'");
  }
  return {rows, columns};
}

void check_glyph_strip(int width, int height, GlyphShape shape) {
  if (height != shape.columns || width < shape.rows || width % shape.rows != 0) {
    throw ImageError("picture is " + std::to_string(width) + " x " + std::to_string(height) +
                     "; glyphs of " + std::to_string(shape.rows) + "x" +
                     std::to_string(shape.columns) + " need a picture " +
                     std::to_string(shape.columns) + " high and a multiple of " +
                     std::to_string(shape.rows) + " wide");
  }
  // A strip is held whole while its glyphs are cut: its width is bounded, and so its memory.
  constexpr int kMaxStripWidth = 16384;
  if (width > kMaxStripWidth) {
    throw ImageError("picture is " + std::to_string(width) + " x " + std::to_string(height) +
                     "; a strip of glyphs is at most " + std::to_string(kMaxStripWidth) + " wide");
  }
}

std::vector<std::uint8_t> to_glyphs(const InkImage& strip, GlyphShape shape) {
  check_glyph_strip(strip.width, strip.height, shape);
  const int row_bytes = shape.columns / 8;
  // Glyph after glyph, each row after row: across the strip x runs through every glyph row.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(strip.width) * row_bytes, 0xFF);
  for (int x = 0; x < strip.width; ++x) {
    std::uint8_t* row = bytes.data() + static_cast<std::size_t>(x) * row_bytes;
    for (int p = 0; p < shape.columns; ++p) {
      if (strip.at(x, p) != Ink::kWhite) {
        clear_bit(row, p);
      }
    }
  }
  return bytes;
}

InkImage from_glyphs(const std::vector<std::uint8_t>& bytes, GlyphShape shape) {
  const int row_bytes = shape.columns / 8;
  const int width = static_cast<int>(bytes.size()) / row_bytes;
  InkImage out(width, shape.columns);
  for (int x = 0; x < width; ++x) {
    const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(x) * row_bytes;
    for (int p = 0; p < shape.columns; ++p) {
      if (bit_is_clear(row, p)) {
        out.at(x, p) = Ink::kBlack;
      }
    }
  }
  return out;
}

}  // namespace epdimg

// A small painter's canvas: shapes by supersampled coverage, and text through FreeType.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "panel/facts.h"

namespace epdpaint {

struct Colour {
  std::uint8_t r, g, b;
};

// The panel's inks, as the converter matches them; greys between paper and ink are for
// tones that the converter dithers.
inline constexpr Colour colour_of(unsigned rgb) {
  return {static_cast<std::uint8_t>(EPD_RGB_RED(rgb)),
          static_cast<std::uint8_t>(EPD_RGB_GREEN(rgb)),
          static_cast<std::uint8_t>(EPD_RGB_BLUE(rgb))};
}
inline constexpr Colour kPaper = colour_of(EPD_INK_WHITE_RGB);
inline constexpr Colour kInk = colour_of(EPD_INK_BLACK_RGB);
inline constexpr Colour kRed = colour_of(EPD_INK_RED_RGB);

struct Point {
  double x, y;
};

// Whether (x, y) lies inside the polygon (even-odd rule).
bool inside_polygon(const std::vector<Point>& corners, double x, double y);
// Whether (x, y) lies inside the rectangle [x0, x1) x [y0, y1) with corners of `radius`.
bool inside_rounded(double x0, double y0, double x1, double y1, double radius, double x, double y);

// A face at one pixel size, kept open for the painter's run.
class Font {
 public:
  // `width_px` and `height_px` give the em size in pixels; unequal sizes condense or widen.
  Font(const std::filesystem::path& file, double width_px, double height_px);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  FT_Face face() const { return face_; }

 private:
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

class Canvas {
 public:
  Canvas(int width, int height, Colour background = kPaper);

  int width() const { return width_; }
  int height() const { return height_; }
  // Smooth edges blend by coverage; hard edges take a pixel when its centre is inside.
  void set_smooth(bool smooth) { smooth_ = smooth; }

  void pixel(int x, int y, Colour c) { blend(x, y, c, 1.0); }
  // Pixels x0 <= x < x1, y0 <= y < y1.
  void rect(int x0, int y0, int x1, int y1, Colour c);
  void frame(int x0, int y0, int x1, int y1, int thickness, Colour c);
  void disc(Point centre, double radius, Colour c);
  void ring(Point centre, double inner, double outer, Colour c);
  void polygon(const std::vector<Point>& corners, Colour c);
  void line(Point from, Point to, double width, Colour c);
  // Everything within `inside`, a test on continuous coordinates (pixel centres at +0.5).
  void fill(const std::function<bool(double x, double y)>& inside, Colour c);

  // Text on a baseline starting at x; returns the pen position after the last glyph.
  double text(const Font& font, const std::string& text, double x, double baseline, Colour c);
  static double text_width(const Font& font, const std::string& text);
  void text_centred(const Font& font, const std::string& text, double centre_x, double baseline,
                    Colour c);

  std::vector<std::uint8_t> png() const;

 private:
  void blend(int x, int y, Colour c, double coverage);
  double coverage(const std::function<bool(double, double)>& inside, int x, int y) const;

  int width_;
  int height_;
  bool smooth_ = true;
  std::vector<Colour> pixels_;
};

}  // namespace epdpaint

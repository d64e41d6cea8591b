/*
 * Shapes become pixels through a point test: fill() walks the whole canvas, coverage() turns the
 * test's answers into a share of each pixel, and blend() mixes that share of the colour into what
 * is there. rect() and text() skip the test and give blend() their own amounts. Later drawing
 * therefore covers earlier drawing, and the smooth setting affects only what is drawn after it is
 * set. png() packs the pixels as they stand at that moment.
 */
#include "tools/paint/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "png/png_writer.h"

namespace epdpaint {
namespace {

constexpr int kSamples = 4;  // per axis, for smooth edges

double distance_to_segment(Point p, Point a, Point b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  const double length2 = dx * dx + dy * dy;
  // Two equal ends give length zero; t = 0 then avoids the division and measures from the point
  // itself.
  double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// An amount from 0 to 1 keeps the result between the two values: 255 to 0 at 0.5 gives 127.5,
// rounded to 128.
std::uint8_t mix(std::uint8_t from, std::uint8_t to, double amount) {
  return static_cast<std::uint8_t>(std::lround(from + (to - from) * amount));
}

}  // namespace

bool inside_polygon(const std::vector<Point>& corners, double x, double y) {
  bool inside = false;
  // j trails i and starts at the last corner, so the closing edge is tested too. With no corners
  // the loop never runs.
  for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
    const Point a = corners[i];
    const Point b = corners[j];
    // The one-sided comparison counts a corner at height y once, not twice, and rules out level
    // edges before the division by b.y - a.y.
    if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

bool inside_rounded(double x0, double y0, double x1, double y1, double radius, double x, double y) {
  if (x < x0 || x >= x1 || y < y0 || y >= y1) {
    return false;
  }
  // Distance from the inner rectangle that the corners round off.
  const double dx = std::max({x0 + radius - x, 0.0, x - (x1 - radius)});
  const double dy = std::max({y0 + radius - y, 0.0, y - (y1 - radius)});
  // For a radius of 3 at (77, 64), the point (77.5, 64.5) has dx = dy = 2.5, and 12.5 > 9 leaves
  // it outside.
  return dx * dx + dy * dy <= radius * radius;
}

Font::Font(const std::filesystem::path& file, double width_px, double height_px) {
  if (FT_Init_FreeType(&library_) != 0) {
    throw std::runtime_error("cannot start FreeType");
  }
  if (FT_New_Face(library_, file.c_str(), 0, &face_) != 0) {
    // The destructor does not run when a constructor throws, so the library is released here.
    FT_Done_FreeType(library_);
    throw std::runtime_error(file.string() + ": cannot load the font");
  }
  // FreeType takes sizes in 64ths of a point; at 72 dpi a point is one pixel.
  FT_Set_Char_Size(face_, static_cast<FT_F26Dot6>(width_px * 64),
                   static_cast<FT_F26Dot6>(height_px * 64), 72, 72);
}

Font::~Font() {
  // The face belongs to the library, so it goes first.
  FT_Done_Face(face_);
  FT_Done_FreeType(library_);
}

Canvas::Canvas(int width, int height, Colour background)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * height, background) {}

// Clips to the canvas, so callers may draw past its edges.
void Canvas::blend(int x, int y, Colour c, double amount) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_ || amount <= 0) {
    return;
  }
  if (!smooth_) {
    amount = amount >= 0.5 ? 1.0 : 0.0;
  }
  Colour& p = pixels_[static_cast<std::size_t>(y) * width_ + x];
  p = {mix(p.r, c.r, amount), mix(p.g, c.g, amount), mix(p.b, c.b, amount)};
}

double Canvas::coverage(const std::function<bool(double, double)>& inside, int x, int y) const {
  if (!smooth_) {
    return inside(x + 0.5, y + 0.5) ? 1.0 : 0.0;
  }
  int hits = 0;
  for (int i = 0; i < kSamples; ++i) {
    for (int j = 0; j < kSamples; ++j) {
      // Samples sit at 0.125, 0.375, 0.625 and 0.875 on each axis; each hit adds 1 of 16.
      hits += inside(x + (i + 0.5) / kSamples, y + (j + 0.5) / kSamples);
    }
  }
  return static_cast<double>(hits) / (kSamples * kSamples);
}

void Canvas::fill(const std::function<bool(double, double)>& inside, Colour c) {
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      blend(x, y, c, coverage(inside, x, y));
    }
  }
}

void Canvas::rect(int x0, int y0, int x1, int y1, Colour c) {
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      blend(x, y, c, 1.0);
    }
  }
}

void Canvas::frame(int x0, int y0, int x1, int y1, int t, Colour c) {
  rect(x0, y0, x1, y0 + t, c);
  rect(x0, y1 - t, x1, y1, c);
  rect(x0, y0, x0 + t, y1, c);
  rect(x1 - t, y0, x1, y1, c);
}

void Canvas::disc(Point centre, double radius, Colour c) {
  fill([=](double x, double y) { return std::hypot(x - centre.x, y - centre.y) <= radius; }, c);
}

void Canvas::ring(Point centre, double inner, double outer, Colour c) {
  fill(
      [=](double x, double y) {
        const double d = std::hypot(x - centre.x, y - centre.y);
        return d >= inner && d <= outer;
      },
      c);
}

void Canvas::polygon(const std::vector<Point>& corners, Colour c) {
  fill([&](double x, double y) { return inside_polygon(corners, x, y); }, c);
}

void Canvas::line(Point from, Point to, double width, Colour c) {
  // Distance to the segment, not to the endless line, gives round ends that reach width / 2 past
  // both points.
  fill([=](double x, double y) { return distance_to_segment({x, y}, from, to) <= width / 2; }, c);
}

double Canvas::text(const Font& font, const std::string& text, double x, double baseline,
                    Colour c) {
  FT_Face face = font.face();
  double pen = x;
  // Hard edges take the face's hinted one-bit rendering, which keeps small text legible.
  const FT_Int32 flags = smooth_ ? FT_LOAD_RENDER : FT_LOAD_RENDER | FT_LOAD_TARGET_MONO;
  for (unsigned char ch : text) {
    if (FT_Load_Char(face, ch, flags) != 0) {
      // The pen stays put for a glyph that fails to load, and text_width() leaves it out likewise.
      continue;
    }
    const FT_GlyphSlot g = face->glyph;
    const bool mono = g->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    // Only the bitmap's place is rounded; pen keeps its fraction, so rounding errors do not add up
    // along the text.
    const int left = static_cast<int>(std::lround(pen)) + g->bitmap_left;
    const int top = static_cast<int>(std::lround(baseline)) - g->bitmap_top;
    for (unsigned row = 0; row < g->bitmap.rows; ++row) {
      for (unsigned col = 0; col < g->bitmap.width; ++col) {
        const unsigned char* line = g->bitmap.buffer + row * g->bitmap.pitch;
        // One-bit rows hold eight pixels a byte, leftmost in the top bit: column 10 is bit 5 of
        // byte 1.
        const double level = mono ? (line[col / 8] >> (7 - col % 8) & 1) : line[col] / 255.0;
        blend(left + static_cast<int>(col), top + static_cast<int>(row), c, level);
      }
    }
    pen += g->advance.x / 64.0;
  }
  return pen;
}

double Canvas::text_width(const Font& font, const std::string& text) {
  double width = 0;
  for (unsigned char ch : text) {
    if (FT_Load_Char(font.face(), ch, FT_LOAD_DEFAULT) == 0) {
      width += font.face()->glyph->advance.x / 64.0;
    }
  }
  return width;
}

void Canvas::text_centred(const Font& font, const std::string& text, double centre_x,
                          double baseline, Colour c) {
  // this-> is needed because the parameter text hides the method.
  this->text(font, text, centre_x - text_width(font, text) / 2, baseline, c);
}

std::vector<std::uint8_t> Canvas::png() const {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(pixels_.size() * 3);
  for (const Colour& p : pixels_) {
    rgb.insert(rgb.end(), {p.r, p.g, p.b});
  }
  return epdpng::encode({width_, height_, epdpng::Channels::kRgb, rgb.data()});
}

}  // namespace epdpaint

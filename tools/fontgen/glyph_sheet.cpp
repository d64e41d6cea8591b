/*
 * Paints all the fonts onto one grey canvas in memory and writes it out as a PNG.
 * write_glyph_sheet goes over the fonts twice: first to size the canvas with the width and height
 * helpers, then to draw each font's grid and sample lines. Both passes step down by block_height,
 * so a change to what is drawn has to be matched there. All drawing goes through Canvas, which
 * holds one byte per pixel until it is saved.
 */
#include "glyph_sheet.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/output_file.h"
#include "png/png_writer.h"

namespace fontgen {
namespace {

constexpr int kScale = 4;
constexpr int kGridColumns = 16;
// Rounds up so that a part-filled row still counts: 95 glyphs in 16 columns give (95 + 15) / 16 =
// 6 rows, 96 cells.
constexpr int kGridRows = (kGlyphCount + kGridColumns - 1) / kGridColumns;
constexpr int kMargin = 16;
constexpr std::uint8_t kPaper = 0xFF;
constexpr std::uint8_t kInk = 0x00;
constexpr std::uint8_t kGrid = 0xB0;

// The texts the demo draws, and a few that show letters side by side.
constexpr std::array<std::string_view, 5> kSamples{"abcdefg ABCabc012345", "2.13\" E-Paper",
                                                   "PLUMWAVES", "The quick brown fox",
                                                   "jumps over the lazy dog."};

class Canvas {
 public:
  Canvas(int width, int height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width * height), kPaper) {}

  void fill(int x, int y, int width, int height, std::uint8_t shade) {
    for (int row = std::max(y, 0); row < std::min(y + height, height_); ++row) {
      for (int column = std::max(x, 0); column < std::min(x + width, width_); ++column) {
        pixels_[static_cast<std::size_t>(row * width_ + column)] = shade;
      }
    }
  }
  // Only ink is painted, as squares of kScale by kScale; paper pixels leave what is already there,
  // so the ground must be filled beforehand.
  void glyph(int x, int y, const Bitmap& glyph) {
    for (int row = 0; row < glyph.height(); ++row) {
      for (int column = 0; column < glyph.width(); ++column) {
        if (glyph.ink(column, row)) {
          fill(x + column * kScale, y + row * kScale, kScale, kScale, kInk);
        }
      }
    }
  }
  void save(const std::filesystem::path& path) const {
    const std::vector<std::uint8_t> png =
        epdpng::encode({width_, height_, epdpng::Channels::kGrey, pixels_.data()});
    const std::string error = epdfile::write_whole_file(path.string(), png.data(), png.size());
    if (!error.empty()) {
      throw std::runtime_error(path.string() + ": " + error);
    }
  }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> pixels_;
};

int grid_width(const FontCut& cut) {
  return kGridColumns * (cut.width * kScale + 1) + 1;
}

int samples_width(const FontCut& cut) {
  std::size_t longest = 0;
  for (std::string_view text : kSamples) {
    longest = std::max(longest, text.size());
  }
  return static_cast<int>(longest) * cut.width * kScale;
}

// Must equal the height that draw_grid and draw_samples use, with the gap between them. For a cell
// 8 high: 6 * 33 + 1 = 199 for the grid, 16 for the gap and 5 * 32 = 160 for the text, 375 in all.
int block_height(const FontCut& cut) {
  const int grid = kGridRows * (cut.height * kScale + 1) + 1;
  return grid + kMargin + static_cast<int>(kSamples.size()) * cut.height * kScale;
}

// Returns the y just below the grid.
int draw_grid(Canvas& canvas, int top, const SheetFont& font) {
  const int cell_width = font.cut->width * kScale + 1;
  const int cell_height = font.cut->height * kScale + 1;
  // The whole area gets the line shade first; the paper cells painted over it leave one-pixel
  // lines between them and around the edge.
  canvas.fill(kMargin, top, grid_width(*font.cut), kGridRows * cell_height + 1, kGrid);
  for (int index = 0; index < kGridColumns * kGridRows; ++index) {
    const int x = kMargin + 1 + index % kGridColumns * cell_width;
    const int y = top + 1 + index / kGridColumns * cell_height;
    canvas.fill(x, y, cell_width - 1, cell_height - 1, kPaper);
    if (index < kGlyphCount) {
      canvas.glyph(x, y, (*font.glyphs)[static_cast<std::size_t>(index)]);
    }
  }
  return top + kGridRows * cell_height + 1;
}

void draw_samples(Canvas& canvas, int top, const SheetFont& font) {
  const int step_x = font.cut->width * kScale;
  const int step_y = font.cut->height * kScale;
  for (std::size_t line = 0; line < kSamples.size(); ++line) {
    const std::string_view text = kSamples[line];
    for (std::size_t position = 0; position < text.size(); ++position) {
      // The sample texts must keep to codes 32 to 126, as this index goes straight into the glyph
      // set: 'A' is 65 - 32 = 33.
      const int index = static_cast<unsigned char>(text[position]) - kFirstCode;
      canvas.glyph(kMargin + static_cast<int>(position) * step_x,
                   top + static_cast<int>(line) * step_y,
                   (*font.glyphs)[static_cast<std::size_t>(index)]);
    }
  }
}

}  // namespace

void write_glyph_sheet(const std::filesystem::path& path, std::span<const SheetFont> fonts) {
  int width = 0;
  int height = kMargin;
  for (const SheetFont& font : fonts) {
    // The text can be wider than the grid: at a cell width of 5, the longest sample of 24
    // characters takes 480 pixels, the grid 16 * 21 + 1 = 337.
    width = std::max({width, grid_width(*font.cut), samples_width(*font.cut)});
    height += block_height(*font.cut) + 2 * kMargin;
  }
  Canvas canvas(width + 2 * kMargin, height);
  int top = kMargin;
  for (const SheetFont& font : fonts) {
    draw_samples(canvas, draw_grid(canvas, top, font) + kMargin, font);
    top += block_height(*font.cut) + 2 * kMargin;
  }
  canvas.save(path);
}

}  // namespace fontgen

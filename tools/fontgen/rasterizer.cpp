#include "rasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace fontgen {
namespace {

struct InkBox {
  int left = 0;
  int top = 0;
  int right = -1;  // inclusive; right < left means no ink
  int bottom = -1;
  bool empty() const { return right < left; }
};

// The freshly rendered glyph with its pixel offset from the pen position on the baseline.
struct Rendered {
  const FT_Bitmap& bitmap;
  int left;
  int top;
  bool ink(int column, int row) const {
    const unsigned char* line = bitmap.buffer + row * bitmap.pitch;
    return (line[column / 8] >> (7 - column % 8)) & 1;
  }
};

InkBox ink_box(const Rendered& glyph, int origin_x, int baseline) {
  InkBox box{.left = 1 << 20, .top = 1 << 20, .right = -(1 << 20), .bottom = -(1 << 20)};
  for (int row = 0; row < static_cast<int>(glyph.bitmap.rows); ++row) {
    for (int column = 0; column < static_cast<int>(glyph.bitmap.width); ++column) {
      if (glyph.ink(column, row)) {
        const int x = origin_x + glyph.left + column;
        const int y = baseline - glyph.top + row;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
    }
  }
  return box;
}

// Moves a span [low, high] into [0, size) when it fits; a span longer than the cell is
// centred and clipped on both sides.
int shift_into(int low, int high, int size) {
  if (high - low + 1 > size) {
    return (size - (high - low + 1)) / 2 - low;
  }
  if (low < 0) {
    return -low;
  }
  if (high >= size) {
    return size - 1 - high;
  }
  return 0;
}

Bitmap place(const Rendered& glyph, int origin_x, int baseline, const FontCut& cut) {
  Bitmap cell(cut.width, cut.height);
  for (int row = 0; row < static_cast<int>(glyph.bitmap.rows); ++row) {
    for (int column = 0; column < static_cast<int>(glyph.bitmap.width); ++column) {
      if (glyph.ink(column, row)) {
        cell.set(origin_x + glyph.left + column, baseline - glyph.top + row, true);
      }
    }
  }
  return cell;
}

// The face's underscore sits too close under the baseline for the small cells, where it
// would merge with the descenders; only its length is taken.
Bitmap underscore(int left, int right, const FontCut& cut) {
  Bitmap cell(cut.width, cut.height);
  for (int row = cut.underscore_top; row <= cut.underscore_bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      cell.set(column, row, true);
    }
  }
  return cell;
}

void check(FT_Error error, const char* what) {
  if (error != 0) {
    throw std::runtime_error(std::string(what) + " failed with FreeType error " +
                             std::to_string(error));
  }
}

}  // namespace

void Rasterizer::LibraryCloser::operator()(FT_LibraryRec_* library) const {
  FT_Done_FreeType(library);
}

void Rasterizer::FaceCloser::operator()(FT_FaceRec_* face) const {
  FT_Done_Face(face);
}

Rasterizer::Rasterizer(const std::filesystem::path& face_path) {
  FT_Library library = nullptr;
  check(FT_Init_FreeType(&library), "starting FreeType");
  library_.reset(library);
  FT_Face face = nullptr;
  if (FT_New_Face(library, face_path.c_str(), 0, &face) != 0) {
    throw std::runtime_error("cannot open the face " + face_path.string());
  }
  face_.reset(face);
}

Rasterizer::~Rasterizer() = default;

Bitmap Rasterizer::render(int code, const FontCut& cut) {
  FT_Face face = face_.get();
  check(FT_Set_Char_Size(face, std::lround(cut.x_ppem * 64), std::lround(cut.y_ppem * 64), 72, 72),
        "setting the size");
  check(FT_Load_Char(face, static_cast<FT_ULong>(code), FT_LOAD_TARGET_MONO), "loading a glyph");
  if (cut.embolden > 0) {
    const auto strength = static_cast<FT_Pos>(std::lround(cut.embolden * 64));
    check(FT_Outline_EmboldenXY(&face->glyph->outline, strength, 0), "emboldening a glyph");
  }
  check(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO), "rendering a glyph");

  const Rendered glyph{face->glyph->bitmap, face->glyph->bitmap_left, face->glyph->bitmap_top};
  // The pen starts where the glyph's advance is centred in the cell, as on a typewriter.
  const int advance = static_cast<int>(face->glyph->advance.x / 64);
  int origin_x = (cut.width - advance) / 2;
  int baseline = cut.baseline;
  const InkBox box = ink_box(glyph, origin_x, baseline);
  if (box.empty()) {
    return Bitmap(cut.width, cut.height);
  }
  const int shift_x = shift_into(box.left, box.right, cut.width);
  if (code == '_') {
    return underscore(box.left + shift_x, box.right + shift_x, cut);
  }
  origin_x += shift_x;
  baseline += shift_into(box.top, box.bottom, cut.height);

  return place(glyph, origin_x, baseline, cut);
}

}  // namespace fontgen

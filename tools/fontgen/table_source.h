// The C++ source of one font table, laid out so that a person can see every glyph.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bitmap.h"
#include "font_cuts.h"

namespace fontgen {

using GlyphSet = std::array<Bitmap, kGlyphCount>;

// Rows of (width + 7) / 8 bytes, most significant bit leftmost, bits past the width zero.
std::vector<std::uint8_t> pack_glyph(const Bitmap& glyph);
// Already in the project's clang-format style, so that formatting leaves it unchanged.
// `touched_up` is the number of glyphs that come from the hand touch-ups.
std::string table_source(const FontCut& cut, const GlyphSet& glyphs, int touched_up);

}  // namespace fontgen

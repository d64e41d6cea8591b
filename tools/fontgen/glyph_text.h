// The editable text form of glyphs: a block per character, a header line
// "glyph <code> <character>" followed by one line per row, '#' for ink and '.' for paper.
// Blank lines and lines starting with ';' between blocks are ignored.
#pragma once

#include <filesystem>
#include <iosfwd>
#include <map>
#include <string>

#include "bitmap.h"

namespace fontgen {

using GlyphBlocks = std::map<int, Bitmap>;

// Throws std::runtime_error naming the source and line for a block that does not fit
// the cell, a code outside 32..126, a code given twice or a line that is not understood.
GlyphBlocks parse_glyph_text(std::istream& in, const std::string& source, int width, int height);
// A missing file holds no blocks.
GlyphBlocks read_glyph_file(const std::filesystem::path& path, int width, int height);

void write_glyph_block(std::ostream& out, int code, const Bitmap& glyph);
std::string row_picture(const Bitmap& glyph, int row);

}  // namespace fontgen

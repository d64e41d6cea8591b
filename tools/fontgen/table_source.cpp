/*
 * Builds the text of one font's C++ source: a header, the glyphs as hex bytes with a picture
 * beside each row, and a record that names the table and its cell size. table_source drives the
 * work, and pack_glyph turns each bitmap into the bytes to print. The row size comes from
 * bytes_per_row throughout, so that the declared array size, the packing and the printing agree.
 */
#include "table_source.h"

#include <cstdio>
#include <sstream>

#include "csource/c_table.h"
#include "glyph_text.h"

namespace fontgen {
namespace {

// Rounds up to whole bytes: a width of 7 takes 1 byte, 11 takes 2 and 17 takes 3.
int bytes_per_row(int width) {
  return (width + 7) / 8;
}

std::string character_name(int code) {
  if (code == ' ') {
    return "space";
  }
  return std::string("'") + static_cast<char>(code) + "'";
}

std::string face_name(const FontCut& cut) {
  std::string name(cut.face);
  return name.substr(0, name.rfind('.'));
}

std::string touch_up_note(const FontCut& cut, int touched_up) {
  if (touched_up == 0) {
    return "no glyph touched up by hand";
  }
  return std::to_string(touched_up) + " of the 94 glyphs drawn by hand in glyphs/" +
         std::string(cut.file) + ".txt";
}

void write_header(std::ostringstream& out, const FontCut& cut, int touched_up) {
  // Has to match the number of bytes that table_source prints: 95 * 16 * 2 = 3040 for an 11 x 16
  // cell.
  const int table_size = kGlyphCount * cut.height * bytes_per_row(cut.width);
  out << "// " << cut.name << ": " << cut.width << " x " << cut.height
      << " pixel cells for the codes 32 to 126, one row per line with its picture.\n"
      << "// Rasterised by tools/fontgen from " << face_name(cut)
      << " (SIL Open Font License 1.1, see\n"
      << "// LICENSE-CourierPrime.txt), " << touch_up_note(cut, touched_up) << ".\n"
      << "// Generated: change the generator or the touch-ups and regenerate, not this file.\n"
      << "#include \"fonts/fonts.h\"\n\n"
      << "const uint8_t " << cut.name << "_Table[" << table_size << "] = {\n";
}

}  // namespace

std::vector<std::uint8_t> pack_glyph(const Bitmap& glyph) {
  const int row_bytes = bytes_per_row(glyph.width());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(row_bytes * glyph.height()), 0);
  for (int row = 0; row < glyph.height(); ++row) {
    for (int column = 0; column < glyph.width(); ++column) {
      if (glyph.ink(column, row)) {
        // Column 10 of a glyph 11 wide goes to byte 1 of its row as 0x80 >> 2 = 0x20; the five
        // bits after it keep the zero they start with.
        bytes[static_cast<std::size_t>(row * row_bytes + column / 8)] |=
            static_cast<std::uint8_t>(0x80 >> (column % 8));
      }
    }
  }
  return bytes;
}

std::string table_source(const FontCut& cut, const GlyphSet& glyphs, int touched_up) {
  std::ostringstream out;
  write_header(out, cut, touched_up);
  const int row_bytes = bytes_per_row(cut.width);
  for (int index = 0; index < kGlyphCount; ++index) {
    const Bitmap& glyph = glyphs[static_cast<std::size_t>(index)];
    const int code = kFirstCode + index;
    out << "    // " << character_name(code) << " (" << code << ")\n";
    const std::vector<std::uint8_t> bytes = pack_glyph(glyph);
    // This loop goes by the cut's cell while pack_glyph went by the bitmap, so each bitmap must
    // have the cut's size for the index to fit the bytes.
    for (int row = 0; row < cut.height; ++row) {
      out << "   ";
      for (int byte = 0; byte < row_bytes; ++byte) {
        out << ' ' << epdsrc::hex_byte(bytes[static_cast<std::size_t>(row * row_bytes + byte)])
            << ',';
      }
      out << "  // " << row_picture(glyph, row) << '\n';
    }
  }
  out << "};\n\n"
      << "const FontRecord " << cut.name << " = {" << cut.name << "_Table, " << cut.width << ", "
      << cut.height << "};\n";
  return out.str();
}

}  // namespace fontgen

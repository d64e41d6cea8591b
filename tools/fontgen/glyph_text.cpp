/*
 * Turns glyph text into bitmaps and back. parse_glyph_text pulls its lines through one LineReader,
 * which counts them so that an error can name its place; parse_header takes the code, and
 * parse_rows then consumes exactly one cell's height of lines. write_glyph_block produces the same
 * form, so its output can be parsed again.
 */
#include "glyph_text.h"

#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "font_cuts.h"

namespace fontgen {
namespace {

class LineReader {
 public:
  LineReader(std::istream& in, const std::string& source) : in_(in), source_(source) {}

  bool next(std::string& line) {
    if (!std::getline(in_, line)) {
      return false;
    }
    ++number_;
    // Files saved with CRLF line ends would otherwise fail the width check by one column.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    return true;
  }
  [[noreturn]] void fail(const std::string& message) const {
    throw std::runtime_error(source_ + ":" + std::to_string(number_) + ": " + message);
  }

 private:
  std::istream& in_;
  // A reference, not a copy: the string passed in must outlive the reader.
  const std::string& source_;
  int number_ = 0;
};

bool ignorable(const std::string& line) {
  return line.empty() || line.front() == ';';
}

int parse_header(const LineReader& reader, const std::string& line) {
  std::istringstream words(line);
  std::string keyword;
  int code = 0;
  // Whatever follows the code is not read, so the character is there only for the person editing.
  if (!(words >> keyword >> code) || keyword != "glyph") {
    reader.fail("expected \"glyph <code> <character>\", got \"" + line + "\"");
  }
  if (code < kFirstCode || code > kLastCode) {
    reader.fail("code " + std::to_string(code) + " is outside 32..126");
  }
  return code;
}

Bitmap parse_rows(LineReader& reader, int width, int height) {
  Bitmap glyph(width, height);
  std::string line;
  for (int row = 0; row < height; ++row) {
    if (!reader.next(line)) {
      // At the end of the input the count stays at the last line read, so that is the line the
      // error names.
      reader.fail("the block ends after " + std::to_string(row) + " of " + std::to_string(height) +
                  " rows");
    }
    // Inside a block nothing is skipped: a blank line fails here, and a ';' line fails here or at
    // the pixel check.
    if (static_cast<int>(line.size()) != width) {
      reader.fail("a row must be " + std::to_string(width) + " columns wide, got \"" + line + "\"");
    }
    for (int column = 0; column < width; ++column) {
      const char pixel = line[static_cast<std::size_t>(column)];
      if (pixel != '#' && pixel != '.') {
        reader.fail(std::string("unexpected '") + pixel + "' in a row; use '#' and '.'");
      }
      glyph.set(column, row, pixel == '#');
    }
  }
  return glyph;
}

}  // namespace

GlyphBlocks parse_glyph_text(std::istream& in, const std::string& source, int width, int height) {
  GlyphBlocks blocks;
  LineReader reader(in, source);
  std::string line;
  while (reader.next(line)) {
    if (ignorable(line)) {
      continue;
    }
    const int code = parse_header(reader, line);
    // Tested before the rows are read, so that the error names the line of the second header.
    if (blocks.contains(code)) {
      reader.fail("code " + std::to_string(code) + " is given twice");
    }
    blocks.emplace(code, parse_rows(reader, width, height));
  }
  return blocks;
}

GlyphBlocks read_glyph_file(const std::filesystem::path& path, int width, int height) {
  std::ifstream in(path);
  if (!in) {
    return {};
  }
  return parse_glyph_text(in, path.string(), width, height);
}

std::string row_picture(const Bitmap& glyph, int row) {
  std::string picture;
  for (int column = 0; column < glyph.width(); ++column) {
    picture += glyph.ink(column, row) ? '#' : '.';
  }
  return picture;
}

void write_glyph_block(std::ostream& out, int code, const Bitmap& glyph) {
  out << "glyph " << code << ' ' << static_cast<char>(code) << '\n';
  for (int row = 0; row < glyph.height(); ++row) {
    out << row_picture(glyph, row) << '\n';
  }
}

}  // namespace fontgen

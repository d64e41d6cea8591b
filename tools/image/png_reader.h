// libpng's full reader over a stream of bytes, strict: every warning counts as damage, and
// every palette index is checked against the palette. It reads the rows as they are stored
// (one byte a sample below eight bits, sixteen-bit samples most significant byte first),
// and an interlaced picture's passes one after another, each pass's rows as a picture of
// their own.
//
// libpng reports errors by a long jump: each step that calls it sets its own jump target
// and holds no object with a destructor past it.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>

#include "tools/image/input.h"
#include "tools/image/rows.h"

namespace epdimg {

class PngReader {
 public:
  explicit PngReader(ByteSource& source);
  ~PngReader();
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  // The chunks before the pixels; then the rows can be read. False on a fault.
  bool read_header();
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  bool interlaced() const { return interlaced_; }
  // What the rows hold, and the bytes of a whole row.
  RowForm form();
  std::size_t row_bytes() const { return row_bytes_; }
  int bits_per_pixel() const { return bits_per_pixel_; }

  // The next row (of the current pass) into `row`, which has room for row_bytes(). False on
  // a fault.
  bool read_row(std::uint8_t* row);
  // Every chunk after the pixels, to the end chunk. False on a fault.
  bool read_end();

  // What went wrong, as one line: "truncated PNG file (…)" or "corrupt PNG file (…)".
  std::string fault() const;

 private:
  static PngReader& of(png_structp png);
  static void on_error(png_structp png, png_const_charp message);
  static void on_warning(png_structp png, png_const_charp message);
  static void on_read(png_structp png, png_bytep out, std::size_t count);
  bool check_indices(const std::uint8_t* row);

  ByteSource& source_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  bool interlaced_ = false;
  int colours_ = -1;  // in a palette picture's palette
  std::size_t row_bytes_ = 0;
  int bit_depth_ = 0;             // as stored
  int bits_per_pixel_ = 0;        // as stored
  std::uint32_t pass_width_ = 0;  // pixels in a row of the current pass
  bool truncated_ = false;
  std::string fault_;
};

// Empty when every index of the row is in the palette, else what is wrong.
std::string palette_fault(const std::uint8_t* row, std::size_t count, int colours);

}  // namespace epdimg

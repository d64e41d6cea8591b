// Reading a PNG file row by row: the rows as libpng's reader gives them (one byte per sample,
// palette indices as they are) turned into linear light on white, and handed on one at a
// time to whatever takes them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/image/image.h"

namespace epdimg {

// What a file's rows hold.
struct RowForm {
  int color_type = 0;  // a PNG colour type
  int bit_depth = 8;   // 1, 2, 4 or 8
  int width = 0;
  std::vector<Srgb8> palette;
  std::vector<std::uint8_t> palette_alpha;  // one per palette entry, or fewer: opaque past it
  // The one colour that is transparent in a grey or RGB file without alpha, as stored.
  std::optional<std::array<std::uint16_t, 3>> transparent;
};

// Decodes the rows of one form. Each pixel comes out exactly as the sRGB reading of the file
// through libpng's simplified reader would give it, laid on white.
class RowDecoder {
 public:
  explicit RowDecoder(const RowForm& form);

  // `row` holds form.width pixels; `out` takes as many.
  void decode(const std::uint8_t* row, Linear* out) const;

 private:
  void decode_grey(const std::uint8_t* row, Linear* out) const;
  void decode_grey_alpha(const std::uint8_t* row, Linear* out) const;
  void decode_rgb(const std::uint8_t* row, Linear* out) const;
  void decode_rgba(const std::uint8_t* row, Linear* out) const;
  void decode_palette(const std::uint8_t* row, Linear* out) const;

  RowForm form_;
  const std::array<float, 256>& linear_;
  std::vector<Linear> palette_;  // each entry already laid on white
  int grey_scale_;               // from the bit depth to eight bits
};

// Takes a picture's rows in order, top first: each is written into next_row() (room for a
// row of the picture's width) and handed over with take_row().
class RowSink {
 public:
  virtual void begin(int width, int height) = 0;
  virtual Linear* next_row() = 0;
  virtual void take_row() = 0;

 protected:
  ~RowSink() = default;
};

// read_png, giving the rows to `sink` as they are decoded rather than keeping the picture.
void read_png_rows(const std::filesystem::path& path, RowSink& sink,
                   const SizeCheck& check_size = {});

// On white, in linear light: the colour where the pixel covers, white where it does not.
inline Linear on_white(Linear colour, float alpha) {
  return {colour.r * alpha + (1 - alpha), colour.g * alpha + (1 - alpha),
          colour.b * alpha + (1 - alpha)};
}

}  // namespace epdimg

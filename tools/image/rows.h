// A picture's rows on their way in: the samples as a reader gives them (one byte a sample
// below sixteen bits, palette indices as they are, sixteen-bit samples most significant
// byte first) turned into linear light on white, and handed on one row at a time to
// whatever takes them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/image/image.h"
#include "tools/image/orientation.h"

namespace epdimg {

// What a picture's rows hold.
struct RowForm {
  enum class Layout { kGrey, kGreyAlpha, kRgb, kRgba, kPalette };
  Layout layout = Layout::kRgb;
  int bit_depth = 8;    // 1, 2, 4, 8 or 16
  int max_value = 255;  // the brightest sample: 2^bit_depth - 1, or a PNM's maxval
  float gamma = 0;      // the file's own decoding exponent; 0 for the sRGB curve
  int width = 0;
  std::vector<Srgb8> palette;
  std::vector<std::uint8_t> palette_alpha;  // one per palette entry, or fewer: opaque past it
  // The one colour that is transparent in a grey or RGB picture without alpha, as stored.
  std::optional<std::array<std::uint16_t, 3>> transparent;
};

// Decodes the rows of one form. A sample v becomes the light of v / max_value through the
// sRGB curve (or the file's gamma), so that the same colour stored in 8 or 16 bits gives
// the same light exactly; alpha lays each pixel on white.
class RowDecoder {
 public:
  explicit RowDecoder(const RowForm& form);

  // `row` holds form.width pixels; `out` takes as many.
  void decode(const std::uint8_t* row, Linear* out) const;

 private:
  template <int kBytes>
  void decode_grey(const std::uint8_t* row, Linear* out) const;
  template <int kBytes>
  void decode_grey_alpha(const std::uint8_t* row, Linear* out) const;
  template <int kBytes>
  void decode_rgb(const std::uint8_t* row, Linear* out) const;
  template <int kBytes>
  void decode_rgba(const std::uint8_t* row, Linear* out) const;
  void decode_palette(const std::uint8_t* row, Linear* out) const;

  RowForm form_;
  const float* linear_;            // by sample value
  std::vector<float> own_linear_;  // for a bit depth or gamma of its own
  std::vector<Linear> palette_;    // each entry already laid on white
};

// What a reader tells before the first row.
struct PictureShape {
  int width = 0;  // as stored
  int height = 0;
  Orientation orientation;  // how the stored picture is shown
};

// Takes a picture's rows in order, top first: each is written into next_row() (room for a
// row of the picture's stored width) and handed over with take_row(). begin() may refuse
// the picture's size with ImageError.
class RowSink {
 public:
  virtual void begin(const PictureShape& shape) = 0;
  virtual Linear* next_row() = 0;
  virtual void take_row() = 0;

 protected:
  ~RowSink() = default;
};

// Reads a picture file of any format the converter takes, giving its rows to `sink` as they
// are decoded rather than keeping the picture. Faults as read_picture().
void read_picture_rows(const std::string& path, RowSink& sink);

// The light of every value from 0 to `max_value` through the sRGB curve, or through the
// decoding exponent `gamma` when it is not 0.
std::vector<float> transfer_table(int max_value, float gamma);
// The same for 16-bit sRGB samples, made once.
const std::vector<float>& srgb16_to_linear_table();

// On white, in linear light: the colour where the pixel covers, white where it does not.
inline Linear on_white(Linear colour, float alpha) {
  return {colour.r * alpha + (1 - alpha), colour.g * alpha + (1 - alpha),
          colour.b * alpha + (1 - alpha)};
}

}  // namespace epdimg

// Rows of up to eight bits a sample into linear light, by table.
#include "tools/image/png_rows.h"

#include <png.h>

namespace epdimg {
namespace {

// Turns rows of stored samples into linear light on white, one table lookup a sample. The
// constructor lays the palette on white ahead of time, and decode() then picks one loop by colour
// type for the whole row. After construction the decoder's state is only read, so rows can be
// decoded in any order.
const Linear kWhite{1, 1, 1};

}  // namespace

// The grey scale spreads a shallow grey over the table's 0 to 255: at two bits it is 255 / 3 = 85,
// so samples 0 to 3 look up 0, 85, 170 and 255.
RowDecoder::RowDecoder(const RowForm& form)
    : form_(form), linear_(srgb_to_linear_table()), grey_scale_(255 / ((1 << form.bit_depth) - 1)) {
  for (std::size_t i = 0; i < form_.palette.size(); ++i) {
    const Srgb8 c = form_.palette[i];
    const Linear colour{linear_[c.r], linear_[c.g], linear_[c.b]};
    const std::uint8_t alpha = i < form_.palette_alpha.size() ? form_.palette_alpha[i] : 255;
    palette_.push_back(alpha == 255 ? colour : on_white(colour, alpha / 255.0f));
  }
}

void RowDecoder::decode(const std::uint8_t* row, Linear* out) const {
  switch (form_.color_type) {
    case PNG_COLOR_TYPE_GRAY:
      return decode_grey(row, out);
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return decode_grey_alpha(row, out);
    case PNG_COLOR_TYPE_RGB:
      return decode_rgb(row, out);
    case PNG_COLOR_TYPE_RGB_ALPHA:
      return decode_rgba(row, out);
    default:
      return decode_palette(row, out);
  }
}

void RowDecoder::decode_grey(const std::uint8_t* row, Linear* out) const {
  // The transparent grey is compared with the sample as stored, before scaling: at two bits a
  // clear value of 2 matches 2, not 170. Without one, -1 matches no byte.
  const int clear = form_.transparent ? (*form_.transparent)[0] : -1;
  for (int x = 0; x < form_.width; ++x) {
    const float v = linear_[row[x] * grey_scale_];
    out[x] = row[x] == clear ? kWhite : Linear{v, v, v};
  }
}

void RowDecoder::decode_grey_alpha(const std::uint8_t* row, Linear* out) const {
  for (int x = 0; x < form_.width; ++x, row += 2) {
    const float v = linear_[row[0]];
    out[x] = row[1] == 255 ? Linear{v, v, v} : on_white({v, v, v}, row[1] / 255.0f);
  }
}

void RowDecoder::decode_rgb(const std::uint8_t* row, Linear* out) const {
  if (form_.transparent) {
    const auto& clear = *form_.transparent;
    for (int x = 0; x < form_.width; ++x, row += 3) {
      const bool is_clear = row[0] == clear[0] && row[1] == clear[1] && row[2] == clear[2];
      out[x] = is_clear ? kWhite : Linear{linear_[row[0]], linear_[row[1]], linear_[row[2]]};
    }
    return;
  }
  for (int x = 0; x < form_.width; ++x, row += 3) {
    out[x] = {linear_[row[0]], linear_[row[1]], linear_[row[2]]};
  }
}

void RowDecoder::decode_rgba(const std::uint8_t* row, Linear* out) const {
  for (int x = 0; x < form_.width; ++x, row += 4) {
    const Linear colour{linear_[row[0]], linear_[row[1]], linear_[row[2]]};
    out[x] = row[3] == 255 ? colour : on_white(colour, row[3] / 255.0f);
  }
}

void RowDecoder::decode_palette(const std::uint8_t* row, Linear* out) const {
  for (int x = 0; x < form_.width; ++x) {
    // The index is not checked here, so each must already be below the palette's size.
    out[x] = palette_[row[x]];
  }
}

}  // namespace epdimg

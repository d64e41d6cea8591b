// Rows of samples into linear light, by table.
#include "tools/image/rows.h"

namespace epdimg {
namespace {

// Turns rows of one- or two-byte samples into linear light on white. The constructor settles which
// table answers for a sample value and lays the palette on white; decode() then picks a loop by
// layout and sample width, so that neither is tested again for each pixel. Samples index the table
// unchecked, so whoever supplies the rows must keep them within the form's max_value.
const Linear kWhite{1, 1, 1};

// A sample of one or two bytes, the most significant first.
template <int kBytes>
unsigned sample(const std::uint8_t* p) {
  if constexpr (kBytes == 1) {
    return p[0];
  } else {
    // Bytes 0x12 and 0x34 give 0x1234, whatever the machine's own byte order.
    return static_cast<unsigned>(p[0]) << 8 | p[1];
  }
}

}  // namespace

RowDecoder::RowDecoder(const RowForm& form) : form_(form) {
  // The two full-range sRGB depths borrow shared tables. Any other form, such as a two-bit grey
  // (max_value 3) or a PNM with maxval 1000, gets a table of its own; linear_ then points into
  // own_linear_, which must not be resized afterwards.
  if (form_.gamma == 0 && form_.max_value == 255) {
    linear_ = srgb_to_linear_table().data();
  } else if (form_.gamma == 0 && form_.max_value == 65535) {
    linear_ = srgb16_to_linear_table().data();
  } else {
    own_linear_ = transfer_table(form_.max_value, form_.gamma);
    linear_ = own_linear_.data();
  }
  // Palette entries are eight bits whatever the depth of the indices.
  const std::vector<float> entry_light =
      form_.gamma == 0 ? std::vector<float>() : transfer_table(255, form_.gamma);
  // Only the colours worked out below are kept, so a gamma table made for the entries can go when
  // the constructor ends.
  const float* entry = form_.gamma == 0 ? srgb_to_linear_table().data() : entry_light.data();
  for (std::size_t i = 0; i < form_.palette.size(); ++i) {
    const Srgb8 c = form_.palette[i];
    const Linear colour{entry[c.r], entry[c.g], entry[c.b]};
    const std::uint8_t alpha = i < form_.palette_alpha.size() ? form_.palette_alpha[i] : 255;
    palette_.push_back(alpha == 255 ? colour : on_white(colour, alpha / 255.0f));
  }
}

void RowDecoder::decode(const std::uint8_t* row, Linear* out) const {
  // Depths below eight still take a whole byte a sample, so only 16 needs the two-byte loops.
  const bool wide = form_.bit_depth == 16;
  switch (form_.layout) {
    case RowForm::Layout::kGrey:
      return wide ? decode_grey<2>(row, out) : decode_grey<1>(row, out);
    case RowForm::Layout::kGreyAlpha:
      return wide ? decode_grey_alpha<2>(row, out) : decode_grey_alpha<1>(row, out);
    case RowForm::Layout::kRgb:
      return wide ? decode_rgb<2>(row, out) : decode_rgb<1>(row, out);
    case RowForm::Layout::kRgba:
      return wide ? decode_rgba<2>(row, out) : decode_rgba<1>(row, out);
    case RowForm::Layout::kPalette:
      // Indices are single bytes at every palette depth, so there is no wide version to choose.
      break;
  }
  decode_palette(row, out);
}

template <int kBytes>
void RowDecoder::decode_grey(const std::uint8_t* row, Linear* out) const {
  // Held as an int so that -1 can stand for no transparent grey: samples run from 0 to 65535 and
  // never equal it.
  const int clear = form_.transparent ? (*form_.transparent)[0] : -1;
  for (int x = 0; x < form_.width; ++x, row += kBytes) {
    const unsigned s = sample<kBytes>(row);
    const float v = linear_[s];
    out[x] = static_cast<int>(s) == clear ? kWhite : Linear{v, v, v};
  }
}

template <int kBytes>
void RowDecoder::decode_grey_alpha(const std::uint8_t* row, Linear* out) const {
  // Full cover is the form's largest sample, not a fixed 255: in sixteen bits 65535 is opaque, and
  // 32768 covers about half, which over white turns black into a light of about 0.5.
  const unsigned opaque = form_.max_value;
  for (int x = 0; x < form_.width; ++x, row += 2 * kBytes) {
    const float v = linear_[sample<kBytes>(row)];
    const unsigned a = sample<kBytes>(row + kBytes);
    out[x] = a == opaque ? Linear{v, v, v}
                         : on_white({v, v, v}, static_cast<float>(a) / static_cast<float>(opaque));
  }
}

template <int kBytes>
void RowDecoder::decode_rgb(const std::uint8_t* row, Linear* out) const {
  if (form_.transparent) {
    const auto& clear = *form_.transparent;
    for (int x = 0; x < form_.width; ++x, row += 3 * kBytes) {
      const unsigned r = sample<kBytes>(row);
      const unsigned g = sample<kBytes>(row + kBytes);
      const unsigned b = sample<kBytes>(row + 2 * kBytes);
      // All three samples must match as stored, before the table; a pixel that differs in one of
      // them stays opaque.
      const bool is_clear = r == clear[0] && g == clear[1] && b == clear[2];
      out[x] = is_clear ? kWhite : Linear{linear_[r], linear_[g], linear_[b]};
    }
    return;
  }
  for (int x = 0; x < form_.width; ++x, row += 3 * kBytes) {
    out[x] = {linear_[sample<kBytes>(row)], linear_[sample<kBytes>(row + kBytes)],
              linear_[sample<kBytes>(row + 2 * kBytes)]};
  }
}

template <int kBytes>
void RowDecoder::decode_rgba(const std::uint8_t* row, Linear* out) const {
  const unsigned opaque = form_.max_value;
  for (int x = 0; x < form_.width; ++x, row += 4 * kBytes) {
    const Linear colour{linear_[sample<kBytes>(row)], linear_[sample<kBytes>(row + kBytes)],
                        linear_[sample<kBytes>(row + 2 * kBytes)]};
    const unsigned a = sample<kBytes>(row + 3 * kBytes);
    out[x] =
        a == opaque ? colour : on_white(colour, static_cast<float>(a) / static_cast<float>(opaque));
  }
}

void RowDecoder::decode_palette(const std::uint8_t* row, Linear* out) const {
  for (int x = 0; x < form_.width; ++x) {
    // Alpha was already applied to the entries, so a lookup is enough; the index must be below the
    // palette's size.
    out[x] = palette_[row[x]];
  }
}

}  // namespace epdimg

#include "python/native/pictures.h"

#include <png.h>

#include "tools/image/png_rows.h"

namespace epdpy {
namespace {

// Pillow's RGBA rows through the decoder that reads an RGBA PNG's rows, so that the same
// pixels give the same light as they do from a file.
epdimg::LinearImage linear_light(const RgbaPixels& pixels) {
  const std::size_t row_bytes = static_cast<std::size_t>(pixels.width) * 4;
  if (pixels.width <= 0 || pixels.height <= 0 ||
      pixels.bytes.size() != row_bytes * static_cast<std::size_t>(pixels.height)) {
    throw epdimg::ImageError("a picture of " + std::to_string(pixels.width) + " x " +
                             std::to_string(pixels.height) + " pixels needs " +
                             std::to_string(row_bytes * std::max(pixels.height, 0)) +
                             " bytes of RGBA, not " + std::to_string(pixels.bytes.size()));
  }
  epdimg::RowForm form;
  form.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  form.width = pixels.width;
  const epdimg::RowDecoder decoder(form);
  epdimg::LinearImage image{pixels.width, pixels.height, {}};
  image.pixels.resize(static_cast<std::size_t>(pixels.width) * pixels.height);
  const auto* row = reinterpret_cast<const std::uint8_t*>(pixels.bytes.data());
  for (int y = 0; y < pixels.height; ++y, row += row_bytes) {
    decoder.decode(row, &image.pixels[static_cast<std::size_t>(y) * pixels.width]);
  }
  return image;
}

}  // namespace

Converted convert(const RgbaPixels& pixels, const Framing& framing) {
  const epdimg::LinearImage picture = linear_light(pixels);
  Converted converted;
  converted.inks = epdimg::panel_inks(picture, framing.fit, framing.dither);
  converted.warning = epdimg::single_ink_warning(picture, converted.inks, framing.dither);
  return converted;
}

Converted convert_window(const RgbaPixels& pixels, epdimg::Dither dither) {
  const epdimg::LinearImage picture = linear_light(pixels);
  Converted converted;
  converted.inks = epdimg::map_inks(picture, dither);
  converted.warning = epdimg::single_ink_warning(picture, converted.inks, dither);
  return converted;
}

std::string ink_indices(const epdimg::InkImage& inks) {
  static_assert(sizeof(epdimg::Ink) == 1);
  return {reinterpret_cast<const char*>(inks.pixels.data()), inks.pixels.size()};
}

}  // namespace epdpy

/*
 * Checks that the pixels fill their stated size, then has the converter turn them into inks and
 * say whether they all came out as one ink. Both conversions start from view(), which borrows the
 * caller's bytes without copying them, so these must last until the inks are made.
 */
#include "python/native/pictures.h"

namespace epdpy {
namespace {

epdimg::PixelView view(const Pixels& pixels) {
  const int channels = pixels.format == epdimg::PixelFormat::kGrey  ? 1
                       : pixels.format == epdimg::PixelFormat::kRgb ? 3
                                                                    : 4;
  // Negative sizes count as 0, so they never wrap to a huge unsigned number. An RGB picture of 250
  // x 122 has a stride of 750 and needs 91500 bytes.
  const std::size_t stride = static_cast<std::size_t>(std::max(pixels.width, 0)) * channels;
  if (pixels.bytes.size() != stride * static_cast<std::size_t>(std::max(pixels.height, 0))) {
    throw epdimg::ImageError("a picture of " + std::to_string(pixels.width) + " x " +
                             std::to_string(pixels.height) + " pixels of " +
                             std::to_string(channels) + " bytes has " +
                             std::to_string(stride * std::max(pixels.height, 0)) + " bytes, not " +
                             std::to_string(pixels.bytes.size()));
  }
  return {pixels.width, pixels.height, pixels.format,
          reinterpret_cast<const std::uint8_t*>(pixels.bytes.data()), stride};
}

}  // namespace

Converted convert(const Pixels& pixels, const epdshow::Options& options) {
  const epdimg::PanelPicture picture = epdimg::panel_picture(view(pixels), options.framing.framing);
  Converted converted;
  converted.inks = epdimg::panel_inks(picture, options.dither);
  converted.warning =
      epdimg::single_ink_warning(picture.one_colour, converted.inks, options.dither);
  return converted;
}

Converted convert_window(const Pixels& pixels, const epdshow::Options& options) {
  // Of the framing only the rotation applies: a window is not fitted to the panel.
  const epdimg::LinearImage picture =
      epdimg::turned(epdimg::linear_picture(view(pixels)), options.framing.framing.rotate);
  Converted converted;
  converted.inks = epdimg::map_inks(picture, options.dither);
  converted.warning = epdimg::single_ink_warning(picture, converted.inks, options.dither);
  return converted;
}

std::string ink_indices(const epdimg::InkImage& inks) {
  // The cast below reads the inks as bytes, which holds only while an Ink is one byte.
  static_assert(sizeof(epdimg::Ink) == 1);
  return {reinterpret_cast<const char*>(inks.pixels.data()), inks.pixels.size()};
}

}  // namespace epdpy

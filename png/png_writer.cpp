#include "png/png_writer.h"

#include <png.h>

#include <string>

namespace epdpng {
namespace {

png_uint_32 format_of(Channels channels) {
  switch (channels) {
    case Channels::kGrey:
      return PNG_FORMAT_GRAY;
    case Channels::kRgba:
      return PNG_FORMAT_RGBA;
    case Channels::kRgb:
      break;
  }
  return PNG_FORMAT_RGB;
}

}  // namespace

std::vector<std::uint8_t> encode(const Pixels& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(pixels.width);
  image.height = static_cast<png_uint_32>(pixels.height);
  image.format = format_of(pixels.channels);
  png_alloc_size_t size = 0;
  // The first call measures, the second writes.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data, 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw PngError(message);
  }
  std::vector<std::uint8_t> encoded(size);
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels.data, 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw PngError(message);
  }
  encoded.resize(size);
  return encoded;
}

}  // namespace epdpng

/*
 * Turns pixels in memory into PNG bytes through libpng's simplified API. Both encode overloads
 * describe the picture in a png_image, then share one write step that returns the trimmed buffer
 * or throws PngError. The caller keeps ownership of samples and palette.
 */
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

// Written once, into room for the largest file the picture can make.
std::vector<std::uint8_t> write(png_image& image, const void* pixels, const void* colour_map) {
  // The bound is worked out from the image's fields, so they must all be set by now,
  // colormap_entries included. The call below takes size as the capacity and leaves the length
  // written.
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<std::uint8_t> encoded(size);
  // Row stride 0 means tightly packed rows: 250 RGB pixels take 750 bytes.
  if (!png_image_write_to_memory(&image, encoded.data(), &size, 0, pixels, 0, colour_map)) {
    const std::string message = image.message;
    png_image_free(&image);
    throw PngError(message);
  }
  encoded.resize(size);
  return encoded;
}

png_image image_of(int width, int height, png_uint_32 format) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  return image;
}

}  // namespace

std::vector<std::uint8_t> encode(const Pixels& pixels) {
  png_image image = image_of(pixels.width, pixels.height, format_of(pixels.channels));
  return write(image, pixels.data, nullptr);
}

std::vector<std::uint8_t> encode(const IndexedPixels& pixels, Effort effort) {
  png_image image = image_of(pixels.width, pixels.height, PNG_FORMAT_RGB_COLORMAP);
  image.colormap_entries = static_cast<png_uint_32>(pixels.colours);
  if (effort == Effort::kFast) {
    image.flags |= PNG_IMAGE_FLAG_FAST;
  }
  return write(image, pixels.indices, pixels.palette);
}

}  // namespace epdpng

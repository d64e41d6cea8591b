/*
 * Flattens the picture into one packed buffer of RGB bytes, top row first, and has libpng's
 * simplified API write it in a single call.
 */
#include "sim/png_writer.h"

#include <png.h>

#include <cstdio>
#include <vector>

namespace epdsim {

bool write_png(const std::string& path, const Picture& picture) {
  std::vector<png_byte> pixels;
  pixels.reserve(static_cast<std::size_t>(kViewWidth) * kViewHeight * 3);
  for (int y = 0; y < kViewHeight; ++y) {
    for (int x = 0; x < kViewWidth; ++x) {
      const Rgb c = rgb(picture.at(x, y));
      pixels.insert(pixels.end(), {c.r, c.g, c.b});
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kViewWidth;
  image.height = kViewHeight;
  image.format = PNG_FORMAT_RGB;
  // The row stride of 0 tells libpng that rows follow one another without padding, as the loop
  // above laid them out.
  if (!png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "epd-sim: cannot write %s: %s\n", path.c_str(), image.message);
    png_image_free(&image);
    return false;
  }
  return true;
}

}  // namespace epdsim

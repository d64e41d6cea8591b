/*
 * Reads two PNG files as RGB and puts the first thing that sets them apart into words: a file that
 * gave no pixels, then unequal sizes, then the first unequal pixel, row by row. The order matters,
 * because the pixel loop takes its bounds from one picture and indexes both with them.
 */
#include "tests/programs/pictures.h"

#include "tests/tools/png_files.h"

namespace epdtest {
namespace {

std::string size_of(const RgbPicture& picture) {
  return std::to_string(picture.width) + " x " + std::to_string(picture.height);
}

std::string rgb_of(Rgb c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

}  // namespace

std::string picture_difference(const std::filesystem::path& shown,
                               const std::filesystem::path& expected) {
  const RgbPicture a = read_rgb(shown);
  const RgbPicture b = read_rgb(expected);
  // When neither file gives pixels, only the shown one is named.
  if (a.pixels.empty() || b.pixels.empty()) {
    return "cannot read " + (a.pixels.empty() ? shown : expected).string();
  }
  if (a.width != b.width || a.height != b.height) {
    return shown.filename().string() + " is " + size_of(a) + ", " + expected.filename().string() +
           " " + size_of(b);
  }
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (!(a.at(x, y) == b.at(x, y))) {
        return shown.filename().string() + " first differs at (" + std::to_string(x) + ", " +
               std::to_string(y) + "): " + rgb_of(a.at(x, y)) + " against " + rgb_of(b.at(x, y));
      }
    }
  }
  return "";
}

}  // namespace epdtest

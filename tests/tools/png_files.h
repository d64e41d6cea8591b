// Small PNG files for the tests, made with libpng in a folder of their own.
#pragma once

#include <png.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace epdtest {

// A PNG as it is stored: `samples` holds channels(color_type) values per pixel, row after
// row, each within the bit depth; palette pictures hold indices.
struct PngPicture {
  int width = 0;
  int height = 0;
  int color_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  std::vector<png_color> palette;
  std::vector<png_byte> palette_alpha;  // tRNS for palette pictures
  std::vector<std::uint16_t> samples;
  // How the file is written: the row filter (-1: libpng's choice), the most bytes of an IDAT
  // chunk (0: libpng's 8192), a tRNS colour for a grey or RGB picture, a gAMA chunk (0:
  // none), a text chunk after the pixels, and Adam7 interlacing.
  int filter = -1;
  std::size_t idat_bytes = 0;
  std::vector<std::uint16_t> transparent{};
  double gamma = 0;
  bool text_at_end = false;
  bool interlaced = false;
};

int channels(int color_type);
void write_png(const std::filesystem::path& path, const PngPicture& picture);

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// An 8-bit RGB picture whose pixels `colour` gives.
PngPicture rgb_png(int width, int height, const std::function<Rgb(int x, int y)>& colour);
// A picture of one colour with one pixel of another.
PngPicture marked_png(int width, int height, Rgb background, int x, int y, Rgb mark);

// An 8-bit sRGB reading of any PNG (transparency composited on white); empty on failure.
struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  Rgb at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
RgbPicture read_rgb(const std::filesystem::path& path);

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path);
void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace epdtest

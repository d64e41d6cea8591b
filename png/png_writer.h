// Encoding pictures as PNG files: the one PNG writer of the emulator's frames, the
// converter's previews, the painter's pictures and the font generator's glyph sheet.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace epdpng {

enum class Channels { kGrey = 1, kRgb = 3, kRgba = 4 };  // kRgba: alpha last, 0 clear

// Eight-bit samples, row after row from the top, with no padding between rows.
struct Pixels {
  int width = 0;
  int height = 0;
  Channels channels = Channels::kRgb;
  const std::uint8_t* data = nullptr;
};

// A picture of a few colours: one byte per pixel, an index into `palette` (RGB triples).
struct IndexedPixels {
  int width = 0;
  int height = 0;
  const std::uint8_t* indices = nullptr;
  const std::uint8_t* palette = nullptr;
  int colours = 0;  // 1 to 256; a palette of up to 4 packs four pixels into a byte
};

// How hard to compress: kFast for the many small frames of a long run.
enum class Effort { kSmallest, kFast };

// A fault libpng reported, in its own words.
class PngError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The bytes of a PNG file holding the pixels. Throws PngError.
std::vector<std::uint8_t> encode(const Pixels& pixels);
std::vector<std::uint8_t> encode(const IndexedPixels& pixels, Effort effort = Effort::kSmallest);

}  // namespace epdpng

// Pictures from Python: the pixels Pillow hands over, through the converter, to the inks
// the panel will show and the planes the driver sends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "tools/image/image.h"

namespace epdpy {

// A picture as Pillow's "RGBA" mode holds it: 8-bit samples, alpha last, row after row.
struct RgbaPixels {
  int width = 0;
  int height = 0;
  std::string_view bytes;  // width x height x 4
};

// How a picture is laid on the panel: the options of epd-image and epd-show of the same
// names.
struct Framing {
  bool fit = false;
  epdimg::Dither dither = epdimg::Dither::kNone;
};

struct Converted {
  epdimg::InkImage inks;  // the landscape view, 250 x 122
  std::string warning;    // one line when every pixel came out one ink; else empty
};

// What epd-image makes of the same pixels read from a PNG file. Throws epdimg::ImageError
// for a size the panel does not take (without fit) or a bad pixel buffer.
Converted convert(const RgbaPixels& pixels, const Framing& framing);
// The inks of a window picture, at its own size, as epd-show --window takes it.
Converted convert_window(const RgbaPixels& pixels, epdimg::Dither dither);

// The inks as one byte each, their Ink value, row after row: the indices of a palette
// picture whose colours are the inks in that order.
std::string ink_indices(const epdimg::InkImage& inks);

}  // namespace epdpy

// Pictures from Python: the pixels Pillow hands over, through the converter, to the inks
// the panel will show.
#pragma once

#include <string>
#include <string_view>

#include "tools/image/image.h"
#include "tools/show/show.h"

namespace epdpy {

// A picture as Pillow holds it in mode "L", "RGB" or "RGBA", row after row.
struct Pixels {
  int width = 0;
  int height = 0;
  epdimg::PixelFormat format = epdimg::PixelFormat::kRgb;
  std::string_view bytes;
};

struct Converted {
  epdimg::InkImage inks;  // a whole picture: the landscape view, 250 x 122
  std::string warning;    // one line when every pixel came out one ink; else empty
};

// What epd-show makes of the same pixels read from a file, with the same options. Throws
// epdimg::ImageError for a size the framing cannot take, or pixels that do not fill their
// size.
Converted convert(const Pixels& pixels, const epdshow::Options& options);
// The inks of a window picture, at its own size turned as asked, as epd-show --window
// takes it.
Converted convert_window(const Pixels& pixels, const epdshow::Options& options);

// The inks as one byte each, their Ink value, row after row: the indices of a palette
// picture whose colours are the inks in that order.
std::string ink_indices(const epdimg::InkImage& inks);

}  // namespace epdpy

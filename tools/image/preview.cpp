// Previews: the inks as a PNG in the panel's colours.
#include <iterator>

#include "png/png_writer.h"
#include "tools/image/image.h"

namespace epdimg {

// A palette picture of the three inks: two bits a pixel, and no filtering to try.
std::vector<std::uint8_t> encode_png(const InkImage& ink_image) {
  constexpr Ink kInks[] = {Ink::kWhite, Ink::kBlack, Ink::kRed};
  std::uint8_t palette[3 * std::size(kInks)];
  for (std::size_t i = 0; i < std::size(kInks); ++i) {
    const Srgb8 c = ink_colour(kInks[i]);
    palette[3 * i] = c.r;
    palette[3 * i + 1] = c.g;
    palette[3 * i + 2] = c.b;
  }
  static_assert(static_cast<int>(Ink::kWhite) == 0 && static_cast<int>(Ink::kBlack) == 1 &&
                static_cast<int>(Ink::kRed) == 2);
  const auto* indices = reinterpret_cast<const std::uint8_t*>(ink_image.pixels.data());
  try {
    return epdpng::encode(
        {ink_image.width, ink_image.height, indices, palette, static_cast<int>(std::size(kInks))},
        epdpng::Effort::kFast);
  } catch (const epdpng::PngError& e) {
    throw ImageError(std::string("cannot encode the preview (") + e.what() + ")");
  }
}

}  // namespace epdimg

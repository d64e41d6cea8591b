// Every pixel to one ink: the nearest, or by error diffusion.
#include "tools/image/diffusion.h"
#include "tools/image/lab.h"

namespace epdimg {

InkImage map_inks(const LinearImage& image, Dither dither) {
  switch (dither) {
    case Dither::kFloydSteinberg:
      return diffuse_in_light(image, kFloydSteinberg);
    case Dither::kAtkinson:
      return diffuse_in_light(image, kAtkinson);
    case Dither::kFloydSteinbergLab:
      return diffuse_in_lab(image, kFloydSteinberg);
    case Dither::kNone:
      break;
  }
  // Runs of one colour, common in drawn pictures, are matched once.
  InkImage out(image.width, image.height);
  Linear last{-1, -1, -1};
  Ink last_ink = Ink::kWhite;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    const Linear& c = image.pixels[i];
    if (c.r != last.r || c.g != last.g || c.b != last.b) {
      last = c;
      last_ink = nearest_ink(c);
    }
    out.pixels[i] = last_ink;
  }
  return out;
}

}  // namespace epdimg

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
  InkImage out(image.width, image.height);
  nearest_inks(image.pixels, out.pixels);
  return out;
}

}  // namespace epdimg

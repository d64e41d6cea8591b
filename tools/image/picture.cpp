// A whole picture as the panel will show it, and the warning for a conversion that lost it.
#include <algorithm>

#include "tools/image/image.h"

namespace epdimg {
namespace {

bool panel_size(const LinearImage& picture) {
  return (picture.width == kLandscapeWidth && picture.height == kLandscapeHeight) ||
         (picture.width == kLandscapeHeight && picture.height == kLandscapeWidth);
}

bool one_colour(const LinearImage& picture) {
  return std::all_of(picture.pixels.begin(), picture.pixels.end(), [&](const Linear& c) {
    const Linear& first = picture.pixels.front();
    return c.r == first.r && c.g == first.g && c.b == first.b;
  });
}

const char* ink_name(Ink ink) {
  switch (ink) {
    case Ink::kBlack:
      return "black";
    case Ink::kRed:
      return "red";
    case Ink::kWhite:
      break;
  }
  return "white";
}

}  // namespace

InkImage panel_inks(const LinearImage& picture, bool fit, Dither dither) {
  if (fit && !panel_size(picture)) {
    const Size target = fit_target(picture);
    return map_inks(to_landscape(epdimg::fit(picture, target.width, target.height)), dither);
  }
  return map_inks(to_landscape(picture), dither);
}

std::string single_ink_warning(const LinearImage& picture, const InkImage& inks, Dither dither) {
  if (inks.pixels.empty() || picture.pixels.empty() || one_colour(picture)) {
    return "";
  }
  const Ink first = inks.pixels.front();
  if (std::any_of(inks.pixels.begin(), inks.pixels.end(), [&](Ink ink) { return ink != first; })) {
    return "";
  }
  std::string warning = std::string("every pixel came out ") + ink_name(first) +
                        ", although the picture has more than one colour";
  if (dither == Dither::kNone) {
    warning += "; --dither floyd keeps its tones";
  }
  return warning;
}

}  // namespace epdimg

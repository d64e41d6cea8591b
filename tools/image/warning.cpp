// The warning for a conversion that lost the picture.
#include <algorithm>

#include "tools/image/image.h"

namespace epdimg {
namespace {

bool same(const Linear& a, const Linear& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

// An empty picture counts as one colour: std::all_of is true for no elements, so the front() in
// its test is never reached there.
bool one_colour(const LinearImage& picture) {
  return std::all_of(picture.pixels.begin(), picture.pixels.end(),
                     [&](const Linear& c) { return same(c, picture.pixels.front()); });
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

// Compares the picture's own colours, then leaves the decision to the overload below, which takes
// the answer ready made.
std::string single_ink_warning(const LinearImage& picture, const InkImage& inks, Dither dither) {
  if (picture.pixels.empty()) {
    return "";
  }
  return single_ink_warning(one_colour(picture), inks, dither);
}

std::string single_ink_warning(bool one_colour, const InkImage& inks, Dither dither) {
  if (inks.pixels.empty() || one_colour) {
    return "";
  }
  // Safe to read only after the empty check above; one ink that differs from it is enough to call
  // the warning off.
  const Ink first = inks.pixels.front();
  if (std::any_of(inks.pixels.begin(), inks.pixels.end(), [&](Ink ink) { return ink != first; })) {
    return "";
  }
  std::string warning = std::string("every pixel came out ") + ink_name(first) +
                        ", although the picture has more than one colour";
  // With another dither mode the option would be no help, so the hint is left out.
  if (dither == Dither::kNone) {
    warning += "; --dither floyd keeps its tones";
  }
  return warning;
}

}  // namespace epdimg

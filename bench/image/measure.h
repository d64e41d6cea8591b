// How close a conversion comes to its source, as the eye sees it at a distance, and whether
// it puts red where the source has none.
#pragma once

#include "tools/image/image.h"

namespace epdbench {

// The blur that stands for viewing at a distance, in pixels.
inline constexpr double kBlurSigma = 1.5;

// The light of the inks as the panel shows them.
epdimg::LinearImage ink_light(const epdimg::InkImage& inks);

// The mean CIELAB (D65) ΔE76 between two pictures of one size, each blurred first by a
// Gaussian of `sigma` pixels in linear light: light mixes on the way to the eye, so a
// pattern of inks counts as the colour it averages to.
double blurred_delta_e(const epdimg::LinearImage& a, const epdimg::LinearImage& b,
                       double sigma = kBlurSigma);

// Whether a colour has a red hue: chroma of at least 15 and a hue within 60 degrees of the
// red ink's (CIELAB). Orange, pink and crimson have one; greys, blues, greens, yellows and
// violets do not.
bool has_red_hue(const epdimg::Linear& colour);

// The red pixels of `inks` whose pixel in `source` (of the same size) has no red hue.
int red_without_red_hue(const epdimg::LinearImage& source, const epdimg::InkImage& inks);

}  // namespace epdbench

// The sRGB curve of the benchmark, both ways: written apart from the converter's table
// (tools/image/colour.cpp) so that a fault there shows in the figures instead of hiding in
// a measure or a picture that shares it. The measures work in double precision, the
// painter of the pictures in float.
#pragma once

#include <cmath>

namespace epdbench {

// An sRGB value in [0, 1] as linear light.
template <typename Real>
Real srgb_to_linear(Real v) {
  return v <= Real(0.04045) ? v / Real(12.92)
                            : std::pow((v + Real(0.055)) / Real(1.055), Real(2.4));
}

// Linear light in [0, 1] as an sRGB value.
template <typename Real>
Real linear_to_srgb(Real l) {
  return l <= Real(0.0031308) ? Real(12.92) * l
                              : Real(1.055) * std::pow(l, 1 / Real(2.4)) - Real(0.055);
}

}  // namespace epdbench

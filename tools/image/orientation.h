// How a picture as stored is turned to be seen: the orientation a camera writes into its
// file, a quarter turn asked for, or both. Eight ways in all: a transposition or none, then
// either axis run backwards or not.
#pragma once

#include "tools/image/image.h"

namespace epdimg {

struct Orientation {
  // Shown pixel (x, y) is stored pixel (sx, sy): with (u, v) = (y, x) when `transpose`,
  // else (x, y), sx is u counted from the right when `flip_x`, sy v counted from the
  // bottom when `flip_y`.
  bool transpose = false;
  bool flip_x = false;
  bool flip_y = false;

  // EXIF's orientation tag, 1 to 8; any other value is upright.
  static Orientation from_exif(int value);

  bool upright() const { return !transpose && !flip_x && !flip_y; }
  // This orientation, then `degrees` clockwise (0, 90, 180 or 270).
  Orientation turned(int degrees) const;
  // The size a stored picture of `stored` is shown at.
  Size shown(Size stored) const;
  // The picture as shown.
  LinearImage apply(const LinearImage& stored) const;
};

// The orientation tag of an EXIF block as a JPEG's APP1 segment holds it ("Exif", two
// zeros, then a TIFF structure); 1 (upright) when it has none or is damaged.
int exif_orientation(const std::uint8_t* data, std::size_t size);

}  // namespace epdimg

// Area-average scaling one source row at a time, for fit() and for scaling a picture as it
// is read.
#pragma once

#include <vector>

#include "tools/image/image.h"

namespace epdimg {

// fit_target() for a picture of this size.
Size fit_target(Size picture);

// The size a picture of `from` takes when scaled into `into` keeping its shape.
Size scaled_size(Size from, Size into);

// Scales a picture of `from` to `to` by area averaging in linear light: each output pixel
// is the light of the source area it covers. Rows go in top first, each written into
// next_row() and handed over with take_row(); finish() gives the scaled picture.
class RowScaler {
 public:
  RowScaler(Size from, Size to);

  Linear* next_row() { return row_.data(); }
  void take_row();
  LinearImage finish() const;

 private:
  struct Tap {
    int source;
    float weight;
  };
  // For each output pixel along an axis, where its taps begin in `taps`, and the taps.
  struct Axis {
    std::vector<int> begin;  // one more than the output pixels
    std::vector<Tap> taps;
  };
  static Axis area_taps(int from, int to);

  Size from_;
  Size to_;
  Axis across_;
  Axis down_;
  std::vector<Linear> row_;
  LinearImage wide_;  // every source row scaled across: to_.width x from_.height
};

// `scaled` centred in `width` x `height`, on white.
LinearImage letterbox(const LinearImage& scaled, int width, int height);

}  // namespace epdimg

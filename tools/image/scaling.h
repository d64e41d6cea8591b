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
  LinearImage finish() { return std::move(out_); }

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

  Size to_;
  Axis across_;
  // For each source row, the output rows it adds to and with what weight (`source` is the
  // output row here), in the order of the rows.
  std::vector<std::vector<Tap>> down_;
  std::vector<Linear> row_;   // the source row being taken
  std::vector<Linear> wide_;  // the same row scaled across
  int rows_taken_ = 0;
  LinearImage out_;  // the rows so far summed
};

// `picture` laid into a picture of `into`, where `gravity` puts it, on `background`: the
// margins of a smaller one, the overflow of a larger one cut off.
LinearImage place(const LinearImage& picture, Size into, Gravity gravity, Linear background);

}  // namespace epdimg

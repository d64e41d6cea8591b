// A one-bit picture of one glyph cell, the form every stage of the generator works on.
#pragma once

#include <cstddef>
#include <vector>

namespace fontgen {

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height)
      : width_(width), height_(height), ink_(static_cast<std::size_t>(width * height), false) {}

  int width() const { return width_; }
  int height() const { return height_; }

  bool ink(int x, int y) const { return inside(x, y) && ink_[index(x, y)]; }
  // Ink outside the cell is dropped: a glyph that overhangs its cell is clipped.
  void set(int x, int y, bool ink) {
    if (inside(x, y)) {
      ink_[index(x, y)] = ink;
    }
  }
  bool blank() const {
    for (bool pixel : ink_) {
      if (pixel) {
        return false;
      }
    }
    return true;
  }
  bool operator==(const Bitmap&) const = default;

 private:
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  std::size_t index(int x, int y) const { return static_cast<std::size_t>(y * width_ + x); }

  int width_ = 0;
  int height_ = 0;
  std::vector<bool> ink_;
};

}  // namespace fontgen

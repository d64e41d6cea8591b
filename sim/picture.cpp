#include "sim/picture.h"

namespace epdsim {

void show_memories(const Memory& black, const Memory& red, Picture& picture) {
  for (int row = 0; row < kViewWidth; ++row) {
    for (int column = 0; column < kViewHeight; ++column) {
      Colour colour = Colour::kWhite;
      if (memory_bit(red, column, row)) {
        colour = Colour::kRed;
      } else if (!memory_bit(black, column, row)) {
        colour = Colour::kBlack;
      }
      picture.set_memory(column, row, colour);
    }
  }
}

void show_changes(const Memory& black, const Memory& red, Picture& picture) {
  for (int row = 0; row < kViewWidth; ++row) {
    for (int column = 0; column < kViewHeight; ++column) {
      const bool now_white = memory_bit(black, column, row);
      if (now_white != memory_bit(red, column, row)) {
        picture.set_memory(column, row, now_white ? Colour::kWhite : Colour::kBlack);
      }
    }
  }
}

}  // namespace epdsim

#include "sim/picture.h"

namespace epdsim {

void show_memories(const Memory& black, const Memory& red, Picture& picture) {
  for (int row = 0; row < EPD_HEIGHT; ++row) {
    for (int column = 0; column < EPD_WIDTH; ++column) {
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

BoxAround show_changes(const Memory& black, const Memory& red, Picture& picture) {
  BoxAround changed;
  for (int row = 0; row < EPD_HEIGHT; ++row) {
    for (int column = 0; column < EPD_WIDTH; ++column) {
      const bool now_white = memory_bit(black, column, row);
      if (now_white == memory_bit(red, column, row)) {
        continue;
      }
      const Colour driven = now_white ? Colour::kWhite : Colour::kBlack;
      if (picture.at_memory(column, row) != driven) {
        picture.set_memory(column, row, driven);
        changed.add(column, row);
      }
    }
  }
  return changed;
}

Ghosts find_ghosts(const Memory& black, const Picture& picture) {
  Ghosts ghosts;
  for (int row = 0; row < EPD_HEIGHT; ++row) {
    for (int column = 0; column < EPD_WIDTH; ++column) {
      const Colour shown = picture.at_memory(column, row);
      const Colour meant = memory_bit(black, column, row) ? Colour::kWhite : Colour::kBlack;
      if (shown != Colour::kRed && shown != meant) {
        ghosts.pixels.set_memory(column, row);
        ghosts.around.add(column, row);
      }
    }
  }
  return ghosts;
}

}  // namespace epdsim

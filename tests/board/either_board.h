// The board library's calls for a test that runs the driver on either of two boards: the
// Linux backend (on its fake kernel) or the emulated board. The test says which one the
// calls reach.
#pragma once

#include "board/linux/board.h"
#include "sim/board.h"

namespace epdtest {

void use_board(epdlinux::Board& board);
void use_board(epdsim::Board& board);

}  // namespace epdtest

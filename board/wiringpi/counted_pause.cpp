// The driver's counted pause, announced to a board that has no virtual clock to account it on.
#include "board/board.h"

extern "C" void board_counted_pause(uint32_t) {}

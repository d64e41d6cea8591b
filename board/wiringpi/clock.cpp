// The board's clock beside the board library: the system's.
#include "board/board.h"
#include "board/system_clock.h"

extern "C" uint64_t board_time_ms(void) {
  return epdboard::system_time_ms();
}

extern "C" uint64_t board_powered_since_ms(void) {
  return epdboard::system_powered_since_ms();
}

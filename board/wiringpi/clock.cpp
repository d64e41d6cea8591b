// The board's clock beside the board library: the system's, with the driver's counted
// pauses announced to it.
#include "board/board.h"
#include "board/system_clock.h"

extern "C" uint64_t board_time_ms(void) {
  return epdboard::system_time_ms();
}

extern "C" uint64_t board_powered_since_ms(void) {
  return epdboard::system_powered_since_ms();
}

extern "C" void board_counted_pause(uint32_t units) {
  epdboard::system_counted_pause(units);
}

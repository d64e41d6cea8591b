// Our declarations of the board library's calls (board/board.h) next to the library's own:
// two declarations of one C function must agree, so a call declared with another signature
// than the library's stops the build here, and so does a mode or pull of another value.
#include <wiringPi.h>
#include <wiringPiSPI.h>

#include "board/board.h"

static_assert(BOARD_INPUT == INPUT && BOARD_OUTPUT == OUTPUT);
static_assert(BOARD_PUD_OFF == PUD_OFF && BOARD_PUD_DOWN == PUD_DOWN && BOARD_PUD_UP == PUD_UP);

/*
 * Answers the board calls with fixed results and counts them in one total.
 */
#include "tests/board/fake_board_library.h"

#include "board/board.h"

namespace {
// Never reset, so compare readings taken before and after.
int calls = 0;
}  // namespace

extern "C" {

int fake_board_library_calls(void) {
  return calls;
}

int wiringPiSetup(void) {
  ++calls;
  return 0;
}

void pinMode(int, int) {
  ++calls;
}

void pullUpDnControl(int, int) {
  ++calls;
}

void digitalWrite(int, int) {
  ++calls;
}

int digitalRead(int) {
  ++calls;
  return 0;
}

int wiringPiSPISetup(int, int) {
  ++calls;
  return FAKE_BOARD_LIBRARY_SPI_FD;
}

int wiringPiSPIDataRW(int, unsigned char* data, int len) {
  ++calls;
  for (int i = 0; i < len; ++i) {
    // ~ promotes to int, so the cast keeps the low byte: 0x12 becomes 0xED.
    data[i] = static_cast<unsigned char>(~data[i]);
  }
  return len;
}

void delay(unsigned int) {
  ++calls;
}

}  // extern "C"

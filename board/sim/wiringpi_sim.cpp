// The board library's calls, served by the emulated board.
#include "board/board.h"

#include "sim/board.h"

namespace {
// Every call below reaches the same instance, so what one call sets up is there for the next.
epdsim::Board& board() {
  return epdsim::Board::instance();
}
}  // namespace

extern "C" {

int wiringPiSetup(void) {
  return board().setup();
}

void pinMode(int pin, int mode) {
  board().pin_mode(pin, mode);
}

void pullUpDnControl(int pin, int pud) {
  board().pull_up_dn(pin, pud);
}

void digitalWrite(int pin, int value) {
  board().write(pin, value);
}

int digitalRead(int pin) {
  return board().read(pin);
}

int wiringPiSPISetup(int channel, int speed) {
  return board().spi_setup(channel, speed);
}

int wiringPiSPIDataRW(int channel, unsigned char* data, int len) {
  // Bytes are exchanged one at a time, and data[0] holds its reply before data[1] is sent. With a
  // len of zero or less nothing is exchanged and len is returned unchanged.
  for (int i = 0; i < len; ++i) {
    data[i] = board().spi(channel, data[i]);
  }
  return len;
}

void delay(unsigned int howLong) {
  board().delay_ms(howLong);
}

void board_counted_pause(uint32_t units) {
  board().counted_pause(units);
}

}  // extern "C"

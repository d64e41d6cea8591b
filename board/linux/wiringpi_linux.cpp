// The board library's calls, served by the Linux backend.
#include "board/board.h"

#include "board/linux/board.h"

namespace {
epdlinux::Board& board() {
  return epdlinux::Board::instance();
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
  return board().spi_data_rw(channel, data, len);
}

void delay(unsigned int howLong) {
  board().delay_ms(howLong);
}

// A real board has no virtual clock to account the driver's counted pauses on.
void board_counted_pause(uint32_t) {}

}  // extern "C"

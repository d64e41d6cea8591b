// The board library's calls, served by one backend: the class EPD_BOARD_CLASS, declared in
// EPD_BOARD_HEADER. Every backend has the calls as members of the same names and an
// instance() that the program's calls reach; the build compiles this file once for each.
#include "board/board.h"

#include EPD_BOARD_HEADER

namespace {

using Backend = EPD_BOARD_CLASS;

Backend& board() {
  return Backend::instance();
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

void board_counted_pause(uint32_t units) {
  board().counted_pause(units);
}

uint64_t board_time_ms(void) {
  return board().time_ms();
}

uint64_t board_powered_since_ms(void) {
  return board().powered_since_ms();
}

}  // extern "C"

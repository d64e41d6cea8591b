/*
 * Forwards the C board calls to whichever of two boards a test chose last. use_board stores a
 * pointer in one variant shared by all the calls, and on_board visits it, so each generic lambda
 * compiles for both classes.
 */
#include "tests/board/either_board.h"

#include <variant>

#include "board/board.h"

namespace epdtest {
namespace {

// Not owned, so the board must outlive its use here. Until use_board runs, this holds a null
// epdlinux::Board*, so choose a board first.
std::variant<epdlinux::Board*, epdsim::Board*> current;

template <typename Call>
auto on_board(Call call) {
  return std::visit(call, current);
}

int transfer(epdlinux::Board* board, int channel, unsigned char* data, int len) {
  return board->spi_data_rw(channel, data, len);
}

// The emulated board exchanges one byte per call; each reply replaces the byte just sent, and a
// len of 0 sends nothing.
int transfer(epdsim::Board* board, int channel, unsigned char* data, int len) {
  for (int i = 0; i < len; ++i) {
    data[i] = board->spi(channel, data[i]);
  }
  return len;
}

// Does nothing, but must exist because std::visit needs the call to compile for both pointer
// types.
void counted_pause(epdlinux::Board*, uint32_t) {}

void counted_pause(epdsim::Board* board, uint32_t units) {
  board->counted_pause(units);
}

}  // namespace

void use_board(epdlinux::Board& board) {
  current = &board;
}

void use_board(epdsim::Board& board) {
  current = &board;
}

}  // namespace epdtest

using epdtest::on_board;

extern "C" {

int wiringPiSetup(void) {
  return on_board([](auto* b) { return b->setup(); });
}

void pinMode(int pin, int mode) {
  on_board([=](auto* b) { b->pin_mode(pin, mode); });
}

void pullUpDnControl(int pin, int pud) {
  on_board([=](auto* b) { b->pull_up_dn(pin, pud); });
}

void digitalWrite(int pin, int value) {
  on_board([=](auto* b) { b->write(pin, value); });
}

int digitalRead(int pin) {
  return on_board([=](auto* b) { return b->read(pin); });
}

int wiringPiSPISetup(int channel, int speed) {
  return on_board([=](auto* b) { return b->spi_setup(channel, speed); });
}

int wiringPiSPIDataRW(int channel, unsigned char* data, int len) {
  return on_board([=](auto* b) { return epdtest::transfer(b, channel, data, len); });
}

void delay(unsigned int howLong) {
  on_board([=](auto* b) { b->delay_ms(howLong); });
}

void board_counted_pause(uint32_t units) {
  on_board([=](auto* b) { epdtest::counted_pause(b, units); });
}

}  // extern "C"

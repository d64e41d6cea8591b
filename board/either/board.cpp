/*
 * Passes the board calls on to whichever board use() chose last, and carries the watch that can
 * stop a wait. on_board() checks for a stop before it looks at the chosen board, so once
 * keep_waiting() has recorded one, the calls give their fallback results until resume().
 */
#include "board/either/board.h"

#include "board/system_clock.h"

namespace epdeither {

// The emulated board sleeps on its own, in slices: it asks this board's watch between them.
void Board::use(epdsim::Board& board) {
  // The lambda holds this object's address, so this object must outlive the emulated board's
  // waits.
  board.watch_waits([this] { return keep_waiting(); });
  board_ = &board;
}

void Board::use(epdlinux::Board& board) {
  board_ = &board;
}

void Board::use_none() {
  board_ = std::monostate{};
}

bool Board::keep_waiting() {
  // After a stop the watch is not asked again.
  if (!stopped_ && keep_waiting_ && !keep_waiting_()) {
    stopped_ = true;
  }
  return !stopped_;
}

int Board::setup() {
  return on_board(-1, [](auto& board) { return board.setup(); });
}

void Board::pin_mode(int pin, int mode) {
  on_board([=](auto& board) { board.pin_mode(pin, mode); });
}

void Board::pull_up_dn(int pin, int pull) {
  on_board([=](auto& board) { board.pull_up_dn(pin, pull); });
}

int Board::spi_setup(int channel, int speed) {
  return on_board(-1, [=](auto& board) { return board.spi_setup(channel, speed); });
}

void Board::delay_ms(unsigned int ms) {
  on_board([=](auto& board) { board.delay_ms(ms); });
}

void Board::counted_pause(std::uint32_t units) {
  on_board([=](auto& board) { board.counted_pause(units); });
}

std::uint64_t Board::time_ms() {
  // The fallback is an argument, so the system clock is read even when a board answers.
  return on_board(epdboard::system_time_ms(), [](auto& board) { return board.time_ms(); });
}

std::uint64_t Board::powered_since_ms() {
  return on_board(epdboard::system_powered_since_ms(),
                  [](auto& board) { return board.powered_since_ms(); });
}

}  // namespace epdeither

// The board library's calls on a board chosen while the program runs: the emulated board or
// the Linux backend, whichever the program put in place. One build then drives a real panel
// and previews on the emulated one (the Python module; the tests that run the driver on
// both).
//
// A wait can be stopped. While the board waits for the panel for real (a busy line that
// stays high, or a sleep of the emulated board at a speed factor above 0), it asks the
// watch at least every few milliseconds; when the watch says no, the board stops: until
// resume(), every call does nothing, a read finds the line low and a set-up fails, so that
// the driver's call under way runs to its end at once without reaching the panel.
#pragma once

#include <cstdint>
#include <functional>
#include <variant>

#include "board/linux/board.h"
#include "sim/board.h"

namespace epdeither {

class Board {
 public:
  // The board the C calls of board.h reach.
  static Board& instance() { return instance_; }

  // The board that the calls reach from now on; it must outlive its use, and an emulated
  // board takes this board's watch for its sleeps. With none, every call does nothing and
  // the set-up fails.
  void use(epdsim::Board& board);
  void use(epdlinux::Board& board);
  void use_none();

  // Asked while the board waits; empty, waits are never stopped.
  void watch(std::function<bool()> keep_waiting) { keep_waiting_ = std::move(keep_waiting); }
  bool stopped() const { return stopped_; }
  void resume() { stopped_ = false; }

  // The board library's calls.
  int setup();
  void pin_mode(int pin, int mode);
  void pull_up_dn(int pin, int pull);
  void write(int pin, int level);
  int read(int pin);
  int spi_setup(int channel, int speed);
  int spi_data_rw(int channel, unsigned char* data, int len);
  void delay_ms(unsigned int ms);
  void counted_pause(std::uint32_t units);
  // The clock of the board in use; with none, the system's.
  std::uint64_t time_ms();
  std::uint64_t powered_since_ms();

 private:
  // What `call` returns on the board in use; `otherwise` when there is none or the board
  // has stopped.
  template <typename Result, typename Call>
  Result on_board(Result otherwise, Call call) {
    if (stopped_) {
      return otherwise;
    }
    if (epdsim::Board** sim = std::get_if<epdsim::Board*>(&board_)) {
      return call(**sim);
    }
    if (epdlinux::Board** linux = std::get_if<epdlinux::Board*>(&board_)) {
      return call(**linux);
    }
    return otherwise;
  }
  template <typename Call>
  void on_board(Call call) {
    on_board(0, [&](auto& board) {
      call(board);
      return 0;
    });
  }
  bool keep_waiting();

  static Board instance_;
  std::variant<std::monostate, epdsim::Board*, epdlinux::Board*> board_;
  std::function<bool()> keep_waiting_;
  bool stopped_ = false;
};

inline Board Board::instance_;

// The calls every byte of the program makes, inline: a full frame is 40000 of them.

inline void Board::write(int pin, int level) {
  on_board([=](auto& board) { board.write(pin, level); });
}

// A line found high is a wait: the program reads until it falls.
inline int Board::read(int pin) {
  const int level = on_board(0, [=](auto& board) { return board.read(pin); });
  return level != 0 && keep_waiting() ? level : 0;
}

inline int Board::spi_data_rw(int channel, unsigned char* data, int len) {
  return on_board(-1, [=](auto& board) { return board.spi_data_rw(channel, data, len); });
}

}  // namespace epdeither

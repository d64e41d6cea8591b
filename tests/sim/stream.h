// Hand-made byte streams for the emulated panel: a board of its own with the panel on its
// lines, and the line and byte moves a program makes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "sim/board.h"
#include "sim/panel.h"

namespace simtest {

epdsim::BoardSettings quiet_settings();  // panel on, no outputs, events kept

class Stream {
 public:
  explicit Stream(epdsim::BoardSettings settings = quiet_settings());

  epdsim::Board& board() { return board_; }
  epdsim::Panel& panel() { return *board_.panel(); }

  // Framed as the driver frames every byte: chip select up, down, data/command, the byte,
  // chip select up.
  void command(std::uint8_t code);
  void data(std::uint8_t value);
  void send(std::uint8_t code, std::initializer_list<std::uint8_t> values);
  // A byte moved with chip select left high.
  void unselected(std::uint8_t value);
  void reset_line(int level);
  // Reset low, a pause, reset high, and the wait until the controller is out of reset.
  void reset_pulse();
  // Reads the busy line until it reads 0, as the driver's busy wait does.
  void wait_ready();

  // A small script: "C12" command, "D0A" data, "X12" byte without chip select, "R0"/"R1"
  // the reset line, "W" a busy wait. Tokens are separated by spaces.
  void run(const std::string& script);

  // The counters at a memory address of the default (whole-memory) window.
  void move_to(int x, int y);
  // 4000 bytes of `value` into the memory of `code` (0x24 or 0x26) from the counters on.
  void fill(std::uint8_t code, std::uint8_t value);

 private:
  void framed(int dc, std::uint8_t byte);

  epdsim::Board board_;
};

}  // namespace simtest

// Hand-made byte streams for the emulated panel: a board of its own with the panel on its
// lines, and the line and byte moves a program makes, written in the token language of
// tests/support/panel_stream.h.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>

#include "sim/board.h"
#include "sim/panel.h"

namespace epdtest {

epdsim::BoardSettings quiet_settings();  // panel on, no outputs, events kept

class Stream {
 public:
  // A board of its own, with the settings' panel on its lines.
  explicit Stream(epdsim::BoardSettings settings = quiet_settings());
  // Someone else's board, with whatever device it has on its lines.
  explicit Stream(epdsim::Board& board);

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

  // Plays a script of tokens separated by spaces: "C12" a command byte, "D0A" a data byte,
  // "X12" a byte with chip select left high, "rst0"/"rst1" the reset line, "busy" a busy
  // wait, "xms10" a counted pause, "delay10" a board pause. Throws for anything else.
  void run(const std::string& script);

  // The counters at a memory address of the default (whole-memory) window.
  void move_to(int x, int y);
  // 4000 bytes of `value` into the memory of `code` (0x24 or 0x26) from the counters on.
  void fill(std::uint8_t code, std::uint8_t value);

 private:
  void framed(int dc, std::uint8_t byte);

  std::unique_ptr<epdsim::Board> own_board_;
  epdsim::Board& board_;
};

}  // namespace epdtest

// The token language of panel byte streams, shared by every suite: what the driver sent,
// read from the emulated board's event log, and the hand-made streams that
// tests/support/panel_script.h plays to the emulated panel.
//
//   "C12"   a command byte             "D0F"    a data byte
//   "X12"   a byte with chip select high (the panel does not listen)
//   "rst0", "rst1"   the reset line    "busy"   one busy wait (reads up to the first 0)
//   "xms10" a counted pause            "delay10" a board pause
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/board.h"

namespace epdtest {

// The traffic as tokens, in order. Line writes that only frame bytes (chip select,
// data/command) are left out.
std::vector<std::string> tokens(const std::vector<epdsim::Event>& events);

// Tokens from a list written the short way: "C12 busy D0F" -> {"C12", "busy", "D0F"}.
std::vector<std::string> split(const std::string& text);

// One command byte and the data bytes that followed it.
struct Command {
  std::uint8_t command = 0;
  std::vector<std::uint8_t> data;
};
std::vector<Command> commands(const std::vector<epdsim::Event>& events);

// Every byte that is not framed as the panel expects: chip select rises, falls, the
// data/command level is set, one byte moves, chip select rises. Empty when all are.
std::vector<std::string> framing_faults(const std::vector<epdsim::Event>& events);

// A fresh emulated board that records events, with nothing sent yet and no panel on its
// lines: the busy line reads its pull-down, 0, unless a test attaches a device.
void reset_board();
const std::vector<epdsim::Event>& events();

}  // namespace epdtest

/*
 * Drives a private board by hand, so that a test can send the panel's lines any sequence of bytes
 * it likes. Whole commands, memory fills and script tokens all come down to framed, which sets the
 * lines and moves one byte, while unselected goes round it. The constructor sets up SPI before any
 * byte can move.
 */
#include "tests/sim/stream.h"

#include <sstream>
#include <stdexcept>

#include "panel/facts.h"

namespace simtest {

epdsim::BoardSettings quiet_settings() {
  epdsim::BoardSettings s;
  s.record_events = true;
  s.keep_frames = true;
  return s;
}

Stream::Stream(epdsim::BoardSettings settings) : board_(std::move(settings)) {
  board_.spi_setup(0, 8'000'000);
}

// One byte framed as the driver frames it; dc 0 for a command, 1 for data.
void Stream::framed(int dc, std::uint8_t byte) {
  board_.write(PIN_CS, 1);
  board_.write(PIN_CS, 0);
  board_.write(PIN_DC, dc);
  board_.spi(0, byte);
  board_.write(PIN_CS, 1);
}

void Stream::command(std::uint8_t code) {
  framed(0, code);
}

void Stream::data(std::uint8_t value) {
  framed(1, value);
}

void Stream::send(std::uint8_t code, std::initializer_list<std::uint8_t> values) {
  command(code);
  for (std::uint8_t v : values) {
    data(v);
  }
}

void Stream::unselected(std::uint8_t value) {
  // Only chip select is written; the data/command line keeps the level of the last framed byte.
  board_.write(PIN_CS, 1);
  board_.spi(0, value);
}

void Stream::reset_line(int level) {
  board_.write(PIN_RST, level);
}

void Stream::reset_pulse() {
  reset_line(0);
  board_.counted_pause(10);
  reset_line(1);
  board_.counted_pause(10);
}

void Stream::wait_ready() {
  while (board_.read(PIN_BUSY) != 0) {
  }
}

void Stream::run(const std::string& script) {
  std::istringstream in(script);
  for (std::string token; in >> token;) {
    const auto byte = [&] {
      // The letter is dropped and the rest read as hexadecimal, so "C12" gives 0x12; std::stoul
      // throws when no digit follows.
      return static_cast<std::uint8_t>(std::stoul(token.substr(1), nullptr, 16));
    };
    switch (token[0]) {
      case 'C':
        command(byte());
        break;
      case 'D':
        data(byte());
        break;
      case 'X':
        unselected(byte());
        break;
      case 'R':
        reset_line(token[1] == '1' ? 1 : 0);
        break;
      case 'W':
        wait_ready();
        break;
      default:
        throw std::invalid_argument("unknown script token " + token);
    }
  }
}

void Stream::move_to(int x, int y) {
  send(EPD_CMD_X_COUNTER, {static_cast<std::uint8_t>(x)});
  // The row goes low byte first: 300 is 0x012C and is sent as 2C, 01.
  send(EPD_CMD_Y_COUNTER, {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8)});
}

void Stream::fill(std::uint8_t code, std::uint8_t value) {
  command(code);
  for (unsigned i = 0; i < EPD_PLANE_BYTES; ++i) {
    data(value);
  }
}

}  // namespace simtest

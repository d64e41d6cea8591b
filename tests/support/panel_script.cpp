/*
 * Plays hand-made traffic to an emulated board, either one the stream owns or one lent by the
 * caller. The script reader turns each token into a line write, a pause, a busy wait or a byte,
 * and stops with an exception at the first token it can't read. Tokens before that one have
 * already been played. Selected bytes pass through framed, which keeps the order of line writes in
 * one place.
 */
#include "tests/support/panel_script.h"

#include <sstream>
#include <stdexcept>

#include "panel/facts.h"

namespace epdtest {

epdsim::BoardSettings quiet_settings() {
  epdsim::BoardSettings s;
  s.record_events = true;
  s.keep_frames = true;
  return s;
}

// own_board_ is declared before board_, so the board exists by the time the reference is bound to
// it.
Stream::Stream(epdsim::BoardSettings settings)
    : own_board_(std::make_unique<epdsim::Board>(std::move(settings))), board_(*own_board_) {
  board_.spi_setup(EPD_SPI_CHANNEL, EPD_SPI_CLOCK_HZ);
}

// own_board_ stays null here, so the caller's board must outlive the stream.
Stream::Stream(epdsim::Board& board) : board_(board) {
  board_.spi_setup(EPD_SPI_CHANNEL, EPD_SPI_CLOCK_HZ);
}

// One byte framed as the driver frames it; dc 0 for a command, 1 for data.
void Stream::framed(int dc, std::uint8_t byte) {
  board_.write(PIN_CS, 1);
  board_.write(PIN_CS, 0);
  board_.write(PIN_DC, dc);
  board_.spi(EPD_SPI_CHANNEL, byte);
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
  board_.write(PIN_CS, 1);
  board_.spi(EPD_SPI_CHANNEL, value);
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

namespace {

// The number after a token's name, such as the 10 of "xms10".
unsigned count_after(const std::string& token, std::size_t name_length) {
  std::size_t used = 0;
  const unsigned long value = std::stoul(token.substr(name_length), &used, 10);
  // std::stoul stops quietly at the first character that is no digit, so the count of characters
  // read is compared with what follows the name: "xms10" reads 2 of 2, but "xms10a" reads 2 of 3
  // and throws.
  if (used != token.size() - name_length) {
    throw std::invalid_argument("bad script token " + token);
  }
  return static_cast<unsigned>(value);
}

// The byte of "C12", "D0A" or "X12": exactly two hexadecimal digits.
std::uint8_t byte_of(const std::string& token) {
  std::size_t used = 0;
  // A token of the wrong length is never parsed: 0x100 stands in and used stays 0, so the test
  // below rejects it. "C1G" has the right length but reads one digit, and is rejected too.
  const unsigned long value = token.size() == 3 ? std::stoul(token.substr(1), &used, 16) : 0x100;
  if (used != 2 || value > 0xFF) {
    throw std::invalid_argument("bad script token " + token);
  }
  return static_cast<std::uint8_t>(value);
}

}  // namespace

void Stream::run(const std::string& script) {
  std::istringstream in(script);
  for (std::string token; in >> token;) {
    if (token == "rst0" || token == "rst1") {
      reset_line(token == "rst1" ? 1 : 0);
    } else if (token == "busy") {
      wait_ready();
    } else if (token.rfind("xms", 0) == 0) {
      board_.counted_pause(count_after(token, 3));
    } else if (token.rfind("delay", 0) == 0) {
      board_.delay_ms(count_after(token, 5));
    } else if (token[0] == 'C') {
      command(byte_of(token));
    } else if (token[0] == 'D') {
      data(byte_of(token));
    } else if (token[0] == 'X') {
      unselected(byte_of(token));
    } else {
      // Words that only resemble a known one end here as well, such as "rst2".
      throw std::invalid_argument("unknown script token " + token);
    }
  }
}

void Stream::move_to(int x, int y) {
  send(EPD_CMD_X_COUNTER, {static_cast<std::uint8_t>(x)});
  send(EPD_CMD_Y_COUNTER, {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(y >> 8)});
}

void Stream::fill(std::uint8_t code, std::uint8_t value) {
  command(code);
  for (unsigned i = 0; i < EPD_PLANE_BYTES; ++i) {
    data(value);
  }
}

}  // namespace epdtest

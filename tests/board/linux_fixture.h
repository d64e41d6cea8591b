// A Linux backend on a fake Raspberry Pi, for the tests of the backend: the fake kernel,
// the board on it, and what the board said on standard error.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/linux/board.h"
#include "panel/facts.h"
#include "tests/fake_kernel/fake_kernel.h"

namespace epdtest {

// Settings with one field set.
inline epdlinux::Settings with_chip(std::string chip) {
  epdlinux::Settings s;
  s.chip = std::move(chip);
  return s;
}

inline epdlinux::Settings with_spi_device(std::string path) {
  epdlinux::Settings s;
  s.spi_device = std::move(path);
  return s;
}

inline epdlinux::Settings with_trace(std::string path) {
  epdlinux::Settings s;
  s.trace_path = std::move(path);
  return s;
}

// Who holds GPIO 8, the chip-select line, on the fake Pi.
enum class Cs { kController, kFree };

class LinuxBoardTest : public ::testing::Test {
 protected:
  // A Pi set up in the given way; the board is made by make_board, after a test has
  // changed the machine.
  explicit LinuxBoardTest(Cs cs = Cs::kController) {
    epdlinux::add_raspberry_pi(kernel, cs == Cs::kController);
  }

  epdlinux::Board& make_board(epdlinux::Settings settings = {}) {
    board = std::make_unique<epdlinux::Board>(kernel, std::move(settings), reports);
    return *board;
  }

  // The board calls of the driver's set-up, in its order: the result of wiringPiSetup.
  int set_up_as_the_driver() {
    const int result = board->setup();
    board->pin_mode(PIN_CS, BOARD_OUTPUT);
    board->pin_mode(PIN_RST, BOARD_OUTPUT);
    board->pin_mode(PIN_DC, BOARD_OUTPUT);
    board->pin_mode(PIN_BUSY, BOARD_INPUT);
    board->pull_up_dn(PIN_BUSY, BOARD_PUD_DOWN);
    board->spi_setup(EPD_SPI_CHANNEL, EPD_SPI_CLOCK_HZ);
    return result;
  }

  // The board's lines on standard error so far.
  std::vector<std::string> report_lines() const {
    std::vector<std::string> lines;
    std::istringstream in(reports.str());
    for (std::string line; std::getline(in, line);) {
      lines.push_back(line);
    }
    return lines;
  }

  // System calls made by `action`.
  template <typename Action>
  long calls_of(Action action) {
    const long before = kernel.system_calls();
    action();
    return kernel.system_calls() - before;
  }

  epdlinux::FakeKernel kernel;
  std::ostringstream reports;
  std::unique_ptr<epdlinux::Board> board;
};

class FreeCsTest : public LinuxBoardTest {
 protected:
  FreeCsTest() : LinuxBoardTest(Cs::kFree) {}
};

}  // namespace epdtest

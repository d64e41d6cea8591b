// The board library's eight calls on a Raspberry Pi through the Linux kernel's own
// interfaces: the GPIO character device for the four lines, spidev for the SPI channel and
// the monotonic clock for delay. Every kernel call goes through a seam, so that the tests
// and the benchmark run the backend against a fake.
//
// What a failure leaves behind: one line on standard error, then calls that do nothing. A
// line that could not be requested reads 0 (so a busy wait on it ends at once), writes and
// transfers on a device that failed do nothing, and wiringPiSetup reports a chip that
// cannot be had with a negative result.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>

#include "board/linux/diagnostics.h"
#include "board/linux/gpio_chip.h"
#include "board/linux/gpio_line.h"
#include "board/linux/kernel.h"
#include "board/linux/settings.h"
#include "board/linux/spi_device.h"
#include "board/linux/wiring.h"
#include "board/system_clock.h"
#include "trace/writer.h"

namespace epdlinux {

// Appended to the line of a failure that may repeat with every byte.
inline constexpr const char* kLaterUnsaid = " (later failures go unsaid)";

class Board {
 public:
  // Who frames each byte with the chip-select line.
  enum class ChipSelect {
    kUnknown,     // no GPIO chip (yet)
    kController,  // the SPI controller holds the line and drives it around every transfer
    kDriven,      // the line is free: the backend drives it as the program asks
  };

  // Trace times count from the first call, the program's set-up.
  Board(Kernel& kernel, Settings settings, std::ostream& reports);

  // The board that the C calls of board.h reach: made from the environment on the system's
  // kernel at first use, unless one was installed.
  static Board& instance() { return instance_ ? *instance_ : make_instance(); }
  // Makes `board` the one the C calls reach (tests, benchmarks).
  static void install(std::unique_ptr<Board> board);

  // The board library's calls.
  int setup();
  void pin_mode(int pin, int mode);
  void pull_up_dn(int pin, int pull);
  void write(int pin, int level);
  int read(int pin);
  int spi_setup(int channel, int speed);
  int spi_data_rw(int channel, unsigned char* data, int len);
  void delay_ms(unsigned int ms);
  // The board's clock: the system's.
  void counted_pause(std::uint32_t units) { epdboard::system_counted_pause(units); }
  std::uint64_t time_ms() const { return epdboard::system_time_ms(); }
  std::uint64_t powered_since_ms() const { return epdboard::system_powered_since_ms(); }

  ChipSelect chip_select() const { return chip_select_; }
  // What the backend has said of its failures.
  const Diagnostics& diagnostics() const { return diagnostics_; }

 private:
  struct Line {
    const Wiring* wiring = nullptr;
    int mode = -1;           // as pinMode set it; -1 before
    std::uint64_t bias = 0;  // the pull as request flags; 0 leaves it as it is
    std::optional<GpioLine> gpio;
    bool failed = false;  // a failure was reported: a request is not tried again, and
                          // later failures go unsaid
  };

  static Board& make_instance();
  static inline Board* instance_ = nullptr;

  Line* find_line(int pin);
  bool controller_holds(const Line& line) const;
  void detect_chip_select();
  void configure(Line& line);
  std::string describe(const Line& line) const;
  void report_line_failure(Line& line, const char* doing, int error, const char* later = "");
  int transfer(int channel, unsigned char* data, int len);
  int traced_transfer(int channel, unsigned char* data, int len);
  std::uint64_t trace_time() { return trace_ ? kernel_.now_ns() : 0; }
  void keep(const epdtrace::Event& event);

  Kernel& kernel_;
  Settings settings_;
  Diagnostics diagnostics_;
  std::unique_ptr<epdtrace::TraceWriter> trace_;
  std::optional<GpioChip> chip_;
  ChipSelect chip_select_ = ChipSelect::kUnknown;
  std::array<Line, kLineCount> lines_;
  std::optional<SpiDevice> spi_;
  int spi_channel_ = -1;
  bool spi_failure_reported_ = false;
};

// The calls every byte of the program makes, inline: a full frame is 40000 of them.

inline Board::Line* Board::find_line(int pin) {
  for (Line& line : lines_) {
    if (line.wiring->pin == pin) {
      return &line;
    }
  }
  return nullptr;
}

inline void Board::write(int pin, int level) {
  if (trace_) [[unlikely]] {
    keep({kernel_.now_ns(), epdtrace::Call::kWrite, pin, level, 0});
  }
  Line* line = find_line(pin);
  if (!line || !line->gpio) {
    return;
  }
  if (const int r = line->gpio->write(level); r < 0) [[unlikely]] {
    report_line_failure(*line, "drive", -r, kLaterUnsaid);
  }
}

inline int Board::spi_data_rw(int channel, unsigned char* data, int len) {
  if (trace_) [[unlikely]] {
    return traced_transfer(channel, data, len);
  }
  return transfer(channel, data, len);
}

}  // namespace epdlinux

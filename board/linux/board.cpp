/*
 * Carries the board calls out on a GPIO chip and an SPI device of the Linux kernel, and writes
 * them to a trace if a path is set. setup() has to find the chip before pin_mode() or pull_up_dn()
 * can request a line, and it also settles who drives chip select. Each line remembers its mode and
 * pull, and configure() turns the two into a request or a change to an existing one. Kernel
 * failures arrive as negative error numbers, are reported through the diagnostics, and leave later
 * calls with a harmless result.
 */
#include "board/linux/board.h"

#include <iostream>
#include <vector>

#include "board/board.h"
#include "board/linux/fixes.h"

namespace epdlinux {
namespace {

using epdtrace::Call;

constexpr std::uint64_t kNsPerMs = 1'000'000;
// Outputs start high: chip select idle and reset released, so that requesting the lines
// sends the panel nothing.
constexpr int kFirstLevel = 1;

// Owns the installed board, while instance_ is the plain pointer that the inline instance() tests
// on every call.
std::unique_ptr<Board>& owned_instance() {
  static std::unique_ptr<Board> board;
  return board;
}

// The request flags of a pull, or nothing for a value that is no pull.
std::optional<std::uint64_t> bias_flags(int pull) {
  switch (pull) {
    case BOARD_PUD_OFF:
      return GPIO_V2_LINE_FLAG_BIAS_DISABLED;
    case BOARD_PUD_DOWN:
      return GPIO_V2_LINE_FLAG_BIAS_PULL_DOWN;
    case BOARD_PUD_UP:
      return GPIO_V2_LINE_FLAG_BIAS_PULL_UP;
    default:
      return std::nullopt;
  }
}

// An input watches for its falling edge, for the calm wait of GpioLine::read.
std::uint64_t request_flags(int mode, std::uint64_t bias) {
  // The pull is dropped for an output; it is used only once the line is an input.
  if (mode == BOARD_OUTPUT) {
    return GPIO_V2_LINE_FLAG_OUTPUT;
  }
  return GPIO_V2_LINE_FLAG_INPUT | GPIO_V2_LINE_FLAG_EDGE_FALLING | bias;
}

std::string pin_name(int pin) {
  return "board library pin " + std::to_string(pin);
}

}  // namespace

Board::Board(Kernel& kernel, Settings settings, std::ostream& reports)
    : kernel_(kernel), settings_(std::move(settings)), diagnostics_(reports) {
  for (std::size_t i = 0; i < kLineCount; ++i) {
    // find_line() dereferences the wiring of every line, so it must be set before any call.
    lines_[i].wiring = &kWiring[i];
  }
  if (!settings_.trace_path.empty()) {
    trace_ = epdtrace::TraceWriter::open(settings_.trace_path, "epd-linux",
                                         epdtrace::Times::kFromFirstEvent);
  }
}

Board& Board::make_instance() {
  install(std::make_unique<Board>(system_kernel(), Settings::from_environment(), std::cerr));
  return *instance_;
}

// Replacing the board destroys the former one, so references obtained from instance() before this
// no longer hold.
void Board::install(std::unique_ptr<Board> board) {
  owned_instance() = std::move(board);
  instance_ = owned_instance().get();
}

void Board::keep(const epdtrace::Event& event) {
  if (trace_) {
    trace_->write(event);
  }
}

// ---- Set-up ------------------------------------------------------------------------------

int Board::setup() {
  // Taken before the work, so that the event carries the time the call began; without a trace it
  // is 0 and the clock is not read.
  const std::uint64_t start = trace_time();
  // A chip once found is kept on later calls, while a failed search is tried again.
  if (!chip_) {
    chip_ = GpioChip::find(kernel_, settings_.chip, diagnostics_);
    if (chip_) {
      detect_chip_select();
    }
  }
  const int result = chip_ ? 0 : -1;
  keep({start, Call::kSetup, 0, 0, result});
  return result;
}

// The kernel marks the chip-select line used when the SPI controller has it (the default);
// with the spi0-0cs overlay nobody has it, and the backend drives it.
void Board::detect_chip_select() {
  const Wiring& cs = *wiring_of(PIN_CS);
  const std::string chip = chip_->path() + " (" + chip_->label() + ")";
  const std::string gpio = "GPIO " + std::to_string(cs.gpio);
  gpio_v2_line_info info;
  if (const int r = chip_->line_info(cs.gpio, info); r < 0) {
    diagnostics_.failure("ask who holds " + gpio + " on", chip, -r, line_fix(-r, cs.gpio));
    // With no answer the line is treated as free, so pin_mode() still tries to request it.
    chip_select_ = ChipSelect::kDriven;
    return;
  }
  if (info.flags & GPIO_V2_LINE_FLAG_USED) {
    chip_select_ = ChipSelect::kController;
    diagnostics_.say(chip + ": " + gpio + " is held by \"" + info.consumer +
                     "\": the SPI controller frames every byte with it (hardware chip select)");
  } else {
    chip_select_ = ChipSelect::kDriven;
    diagnostics_.say(chip + ": " + gpio +
                     " is free (as with the spi0-0cs overlay): this program drives chip select");
  }
}

void Board::pin_mode(int pin, int mode) {
  keep({trace_time(), Call::kPinMode, pin, mode, 0});
  Line* line = find_line(pin);
  if (!line || (mode != BOARD_INPUT && mode != BOARD_OUTPUT)) {
    diagnostics_.say(pin_name(pin) + ", mode " + std::to_string(mode) +
                     ": not a panel line in input (0) or output (1) mode; left alone");
    return;
  }
  // Stored before configure(), which reads it. If no chip has been found yet, the mode is only
  // remembered: setup() does not request lines, so a later pin_mode() is needed.
  line->mode = mode;
  configure(*line);
}

void Board::pull_up_dn(int pin, int pull) {
  keep({trace_time(), Call::kPullUpDn, pin, pull, 0});
  Line* line = find_line(pin);
  const std::optional<std::uint64_t> bias = bias_flags(pull);
  if (!line || !bias) {
    diagnostics_.say(pin_name(pin) + ", pull " + std::to_string(pull) +
                     ": not a panel line with off (0), down (1) or up (2); left alone");
    return;
  }
  line->bias = *bias;
  // Before pin_mode() the mode is -1, so the pull is only kept and goes into the first request.
  if (line->mode == BOARD_INPUT) {
    configure(*line);
  }
}

bool Board::controller_holds(const Line& line) const {
  return line.wiring->pin == PIN_CS && chip_select_ == ChipSelect::kController;
}

// Requests the line as its mode and pull say, or changes the request it has.
void Board::configure(Line& line) {
  // A line that the SPI controller holds is left to it. A failed request is not repeated, but a
  // line already held may still be reconfigured after a failure.
  if (!chip_ || controller_holds(line) || (!line.gpio && line.failed)) {
    return;
  }
  const unsigned gpio = line.wiring->gpio;
  const std::uint64_t flags = request_flags(line.mode, line.bias);
  if (line.gpio) {
    if (const int r = line.gpio->reconfigure(flags); r < 0) {
      report_line_failure(line, "configure", -r);
    }
    return;
  }
  // Requested as an output, the line takes kFirstLevel in the same step, with no moment at another
  // level.
  const int fd = chip_->request_line(gpio, flags, kFirstLevel);
  if (fd < 0) {
    report_line_failure(line, "request", -fd);
    return;
  }
  // The line object starts with the level the request set, or -1 for an input, where this program
  // has driven none.
  line.gpio.emplace(Descriptor(kernel_, fd), flags, line.mode == BOARD_OUTPUT ? kFirstLevel : -1);
}

void Board::report_line_failure(Line& line, const char* doing, int error, const char* later) {
  // One report per line for the board's lifetime: a busy wait that fails on every read would
  // otherwise print without end.
  if (line.failed) {
    return;
  }
  line.failed = true;
  diagnostics_.failure(doing, describe(line), error, line_fix(error, line.wiring->gpio) + later);
}

// The busy line by every name a Pi user may look for; the others by GPIO and pin number.
std::string Board::describe(const Line& line) const {
  const std::string name =
      line.wiring->pin == PIN_BUSY
          ? std::string(EPD_BUSY_LINE_NAME)
          : "GPIO " + std::to_string(line.wiring->gpio) + " (" + pin_name(line.wiring->pin) + ")";
  // Needs a chip. Its callers have one, since configure() returns early without it and a line is
  // held only after a request to it.
  return name + " on " + chip_->path();
}

int Board::spi_setup(int channel, int speed) {
  const std::uint64_t start = trace_time();
  // The configured device replaces the path whatever the channel; otherwise channel 1 gives
  // /dev/spidev0.1.
  const std::string path = settings_.spi_device.empty() ? "/dev/spidev0." + std::to_string(channel)
                                                        : settings_.spi_device;
  // Lets go of the former device before opening the next. If that fails, spi_ stays empty and
  // transfers return -1.
  spi_.reset();
  spi_ = SpiDevice::open(kernel_, path, static_cast<std::uint32_t>(speed), diagnostics_);
  spi_channel_ = channel;
  const int result = spi_ ? 0 : -1;
  keep({start, Call::kSpiSetup, channel, speed, result});
  return result;
}

// ---- The calls of a running program --------------------------------------------------

int Board::read(int pin) {
  const std::uint64_t start = trace_time();
  Line* line = find_line(pin);
  // Stays 0 for an unknown pin, a line not held or a failed read, which lets a wait for a low line
  // end.
  int value = 0;
  if (line && line->gpio) {
    const int r = line->gpio->read();
    if (r < 0) {
      report_line_failure(*line, "read", -r, kLaterUnsaid);
    } else {
      value = r;
    }
  }
  keep({start, Call::kRead, pin, 0, value});
  return value;
}

int Board::transfer(int channel, unsigned char* data, int len) {
  // Only the channel of the last spi_setup() is served; an empty transfer is refused here before
  // it reaches the device.
  if (!spi_ || channel != spi_channel_ || len <= 0) {
    return -1;
  }
  const int r = spi_->transfer(data, len);
  if (r < 0 && !spi_failure_reported_) {
    spi_failure_reported_ = true;
    diagnostics_.failure("transfer on", spi_->path(), -r, spi_fix(-r) + kLaterUnsaid);
  }
  return r < 0 ? -1 : r;
}

int Board::traced_transfer(int channel, unsigned char* data, int len) {
  const std::uint64_t start = kernel_.now_ns();
  // The transfer puts the received bytes into `data`, so the sent ones are copied first for the
  // trace. A negative length gives an empty copy. The caller must have checked that trace_ is set.
  const std::vector<unsigned char> sent(data, data + (len > 0 ? len : 0));
  const int result = transfer(channel, data, len);
  trace_->write_transfer(start, channel, sent.data(), data, len);
  return result;
}

void Board::delay_ms(unsigned int ms) {
  const std::uint64_t now = kernel_.now_ns();
  keep({now, Call::kDelay, static_cast<std::int32_t>(ms), 0, 0});
  // The deadline counts from the start of the call, so time spent writing the trace event is part
  // of the delay. The product is 64 bits wide: 5000 ms is 5,000,000,000 ns, more than 32 bits
  // hold.
  kernel_.sleep_until_ns(now + ms * kNsPerMs);
}

}  // namespace epdlinux

#include "sim/board.h"

#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "sim/panel.h"

namespace epdsim {
namespace {

bool valid_pin(int pin) {
  return pin >= 0 && pin < kPinCount;
}

double parse_speed(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value >= 0.0)) {
    std::fprintf(stderr,
                 "epd-sim: EPD_SIM_SPEED=%s is not a non-negative number; running at speed 0\n",
                 text);
    return 0.0;
  }
  return value;
}

bool parse_preview(const char* text) {
  if (!text || !*text) {
    return isatty(STDERR_FILENO) == 1;
  }
  if (std::strcmp(text, "1") == 0) {
    return true;
  }
  if (std::strcmp(text, "0") != 0) {
    std::fprintf(stderr, "epd-sim: EPD_SIM_PREVIEW=%s is neither 0 nor 1; no preview\n", text);
  }
  return false;
}

}  // namespace

BoardSettings BoardSettings::from_environment() {
  BoardSettings s;
  if (const char* trace = std::getenv("EPD_SIM_TRACE"); trace && *trace) {
    s.trace_path = trace;
  }
  if (const char* speed = std::getenv("EPD_SIM_SPEED"); speed && *speed) {
    s.speed = parse_speed(speed);
  }
  if (const char* out = std::getenv("EPD_SIM_OUT"); out && *out) {
    s.out_dir = out;
  }
  if (const char* log = std::getenv("EPD_SIM_LOG"); log && *log) {
    s.log_path = log;
  }
  if (const char* vcd = std::getenv("EPD_SIM_VCD"); vcd && *vcd) {
    s.vcd_path = vcd;
  }
  s.preview = parse_preview(std::getenv("EPD_SIM_PREVIEW"));
  s.console = true;
  if (const char* fault = std::getenv("EPD_SIM_FAULT"); fault && *fault) {
    if (std::strcmp(fault, "setup") == 0) {
      s.fail_setup = true;
    } else {
      std::fprintf(stderr, "epd-sim: EPD_SIM_FAULT=%s is unknown (known: setup); ignored\n", fault);
    }
  }
  return s;
}

Board::Board(BoardSettings settings) {
  reset(std::move(settings));
}

Board::~Board() = default;

Board& Board::make_instance() {
  static Board board(BoardSettings::from_environment());
  instance_ = &board;
  return board;
}

void Board::reset(BoardSettings settings) {
  panel_.reset();  // finishes its outputs while the old settings and clock still hold
  settings_ = std::move(settings);
  trace_.reset();
  if (!settings_.trace_path.empty()) {
    trace_.reset(std::fopen(settings_.trace_path.c_str(), "w"));
    if (!trace_) {
      std::fprintf(stderr, "epd-sim: cannot write the trace to %s: %s\n",
                   settings_.trace_path.c_str(), std::strerror(errno));
    } else {
      std::fprintf(trace_.get(), "%s\n", kTraceHeader);
    }
  }
  events_.clear();
  now_ns_ = 0;
  spi_byte_ns_ = kCallCostNs;
  std::memset(level_, -1, sizeof level_);
  std::memset(pull_, 0, sizeof pull_);
  device_ = nullptr;
  if (settings_.panel) {
    panel_ = std::make_unique<Panel>(*this, settings_);
    device_ = panel_.get();
  }
}

// Out of line: the common case, nothing kept, stays a single test in every call.
[[gnu::noinline]] void Board::keep(const Event& event) {
  if (settings_.record_events) {
    events_.push_back(event);
  }
  if (trace_ && event.call != Call::kCountedPause) {
    char line[kMaxTraceLine + 1];
    std::size_t n = format_trace_line(event, line);
    line[n++] = '\n';
    std::fwrite(line, 1, n, trace_.get());
  }
}

void Board::advance_to(std::uint64_t t) {
  if (t > now_ns_) {
    now_ns_ = t;
  }
}

void Board::wait_until(std::uint64_t t) {
  if (t <= now_ns_) {
    return;
  }
  if (settings_.speed > 0.0) {
    const double real_ns = static_cast<double>(t - now_ns_) * settings_.speed;
    std::this_thread::sleep_for(std::chrono::duration<double, std::nano>(real_ns));
  }
  now_ns_ = t;
}

int Board::setup() {
  const int result = settings_.fail_setup ? -1 : 0;
  log({now_ns_, Call::kSetup, 0, 0, result});
  spend(kCallCostNs);
  return result;
}

void Board::pin_mode(int pin, int mode) {
  log({now_ns_, Call::kPinMode, pin, mode, 0});
  spend(kCallCostNs);
}

void Board::pull_up_dn(int pin, int pull) {
  log({now_ns_, Call::kPullUpDn, pin, pull, 0});
  if (valid_pin(pin)) {
    pull_[pin] = static_cast<signed char>(pull);
  }
  spend(kCallCostNs);
}

int Board::spi_setup(int channel, int speed) {
  const int result = (channel == 0 || channel == 1) && speed > 0 ? 0 : -1;
  log({now_ns_, Call::kSpiSetup, channel, speed, result});
  if (result == 0) {
    spi_byte_ns_ =
        (8ULL * 1'000'000'000ULL + static_cast<unsigned>(speed) - 1) / static_cast<unsigned>(speed);
  }
  spend(kCallCostNs);
  return result;
}

int Board::read(int pin) {
  const std::uint64_t start = now_ns_;
  int value = 0;
  if (valid_pin(pin)) {
    const int driven = device_ ? device_->line_level(pin, now_ns_) : -1;
    if (driven >= 0) {
      value = driven;
    } else if (level_[pin] >= 0) {
      value = level_[pin];
    } else {
      value = pull_[pin] == 2 ? 1 : 0;  // pulled up reads 1; pulled down or floating, 0
    }
  }
  log({start, Call::kRead, pin, 0, value});
  spend(kCallCostNs);
  return value;
}

void Board::delay_ms(unsigned int ms) {
  log({now_ns_, Call::kDelay, static_cast<std::int32_t>(ms), 0, 0});
  spend(static_cast<std::uint64_t>(ms) * 1'000'000ULL);
  if (settings_.speed > 0.0) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms * settings_.speed));
  }
}

void Board::counted_pause(std::uint32_t units) {
  log({now_ns_, Call::kCountedPause, static_cast<std::int32_t>(units), 0, 0});
  spend(static_cast<std::uint64_t>(units) * kCountedPauseUnitNs);
}

int Board::output_level(int pin) const {
  return valid_pin(pin) ? level_[pin] : -1;
}

}  // namespace epdsim

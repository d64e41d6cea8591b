#include "sim/board.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "files/streams.h"
#include "panel/facts.h"
#include "sim/outputs/outputs.h"
#include "sim/outputs/state_file.h"
#include "sim/panel.h"
#include "sim/run_paths.h"

namespace epdsim {
namespace {

bool valid_pin(int pin) {
  return pin >= 0 && pin < kPinCount;
}

// Whether the settings have the board write anything: then a signal finishes it first.
bool writes_anything(const BoardSettings& s) {
  return s.console || !s.trace_path.empty() || !s.out_dir.empty() || !s.log_path.empty() ||
         !s.vcd_path.empty() || !s.state_path.empty();
}

}  // namespace

Board::Board(BoardSettings settings) {
  reset(std::move(settings));
}

Board::~Board() {
  close_panel();
}

Board& Board::make_instance() {
  // The program's own lines and ours stay where they belong, whichever streams it closed.
  epdfile::open_closed_standard_streams();
  static Board board(BoardSettings::from_environment());
  instance_ = &board;
  return board;
}

// The panel finishes its outputs while the old settings and clock still hold.
void Board::close_panel() {
  // The trace is put in place first, so that the summary can say whether it is whole.
  if (trace_ && !trace_->commit()) {
    failed_.incomplete(trace_->path());
  }
  if (panel_) {
    panel_->finish();
  }
  device_ = nullptr;
  outputs_.reset();
  panel_.reset();
}

bool Board::outputs_complete() const {
  return failed_.incomplete().empty() && (!trace_ || trace_->ok());
}

void Board::discard_outputs() {
  if (trace_) {
    trace_->discard();
  }
  trace_.reset();
  keeping_ = settings_.record_events;
  device_ = nullptr;
  outputs_.reset();
  panel_.reset();
}

void Board::stop() {
  static bool stopping = false;  // the outputs' own calls on the way out do not stop again
  if (!stopping) {
    stopping = true;
    close_panel();
  }
  std::fflush(nullptr);
  epdfile::end_by_signal(epdfile::stop_signal());
}

void Board::reset(BoardSettings settings) {
  close_panel();
  settings_ = std::move(settings);
  failed_ = FailedOutputs();
  const std::vector<std::string> refused = refuse_clashing_paths(settings_);
  for (const std::string& path : refused) {
    failed_.incomplete(path);
  }
  if (settings_.catch_stop_signals && writes_anything(settings_)) {
    epdfile::catch_stop_signals(epdfile::OnStop::kFinishRun);
  }
  trace_.reset();
  if (!settings_.trace_path.empty()) {
    trace_ = epdtrace::TraceWriter::open(settings_.trace_path, "epd-sim");
    if (!trace_) {
      failed_.incomplete(settings_.trace_path);
    }
  }
  keeping_ = settings_.record_events || trace_ != nullptr;
  events_.clear();
  now_ns_ = 0;
  spi_byte_ns_ = kCallCostNs;
  std::memset(level_, -1, sizeof level_);
  std::memset(pull_, 0, sizeof pull_);
  device_ = nullptr;
  if (settings_.panel) {
    panel_ = std::make_unique<Panel>(*this, PanelOptions{.keep_frames = settings_.keep_frames,
                                                         .partial = settings_.partial,
                                                         .powered_since_ms = settings_.clock_ms});
    outputs_ = std::make_unique<Outputs>(settings_, *panel_, failed_);
    for (const auto& output : outputs_->observers()) {
      panel_->watch(*output);
    }
    if (!settings_.state_path.empty()) {
      if (const auto state = load_state(settings_.state_path)) {
        panel_->restore(*state);
      }
    }
    device_ = panel_.get();
  }
}

// Out of line: the common case, nothing kept, stays a single test in every call.
[[gnu::noinline]] void Board::keep(const Event& event) {
  if (settings_.record_events) {
    events_.push_back(event);
  }
  if (trace_) {
    trace_->write(event);
  }
}

void Board::advance_to(std::uint64_t t) {
  if (t > now_ns_) {
    now_ns_ = t;
  }
}

void Board::wait_until(std::uint64_t t) {
  if (t > now_ns_) {
    now_ns_ += sleep_scaled(t - now_ns_);
  }
}

// Sleeps the speed factor times `virtual_ns` for real, in slices, for as long as the watch
// lets it and no signal has asked the run to stop; returns the virtual time that passed: all
// of it, unless the watch cut it short.
std::uint64_t Board::sleep_scaled(std::uint64_t virtual_ns) {
  if (settings_.speed <= 0.0) {
    return virtual_ns;
  }
  using Clock = std::chrono::steady_clock;
  const std::chrono::duration<double, std::nano> real(static_cast<double>(virtual_ns) *
                                                      settings_.speed);
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = start + std::chrono::duration_cast<Clock::duration>(real);
  const auto slice = std::chrono::nanoseconds(kSleepSliceNs);
  for (Clock::time_point now = start; now < end; now = Clock::now()) {
    std::this_thread::sleep_for(std::min<Clock::duration>(end - now, slice));
    stop_if_asked();
    if (keep_waiting_ && !keep_waiting_()) {
      const std::chrono::duration<double, std::nano> slept = Clock::now() - start;
      return std::min(virtual_ns, static_cast<std::uint64_t>(slept.count() / settings_.speed));
    }
  }
  return virtual_ns;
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
      value = pull_[pin] == BOARD_PUD_UP ? 1 : 0;  // pulled down or floating reads 0
    }
  }
  log({start, Call::kRead, pin, 0, value});
  spend(kCallCostNs);
  return value;
}

void Board::delay_ms(unsigned int ms) {
  log({now_ns_, Call::kDelay, static_cast<std::int32_t>(ms), 0, 0});
  const std::uint64_t ns = static_cast<std::uint64_t>(ms) * 1'000'000ULL;
  spend(ns);
  sleep_scaled(ns);
}

void Board::counted_pause(std::uint32_t units) {
  log({now_ns_, Call::kCountedPause, static_cast<std::int32_t>(units), 0, 0});
  spend(static_cast<std::uint64_t>(units) * kCountedPauseUnitNs);
}

std::uint64_t Board::powered_since_ms() const {
  return panel_ ? panel_->powered_since_ms() : settings_.clock_ms;
}

int Board::output_level(int pin) const {
  return valid_pin(pin) ? level_[pin] : -1;
}

}  // namespace epdsim

// The emulated board: serves the board library's calls off the board, on a virtual clock.
//
// Every call costs virtual time: delay(ms) its milliseconds, a one-byte SPI transfer eight
// bit times at the configured clock, a counted pause kCountedPauseUnitNs per unit, every
// other call kCallCostNs. Nothing sleeps for real unless the speed factor is above 0.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "files/stop_signals.h"
#include "panel/facts.h"
#include "sim/device.h"
#include "sim/outputs/failed_outputs.h"
#include "sim/settings.h"
#include "trace/event.h"
#include "trace/writer.h"

namespace epdsim {

// The board's calls are the trace's events.
using epdtrace::Call;
using epdtrace::Event;
using epdtrace::kTraceHeader;
using epdtrace::trace_line;

inline constexpr std::uint64_t kCallCostNs = 100;
// A counted pause unit (12000 empty loop passes) as a Raspberry Pi-class core spends it.
inline constexpr std::uint64_t kCountedPauseUnitNs = 40'000;
inline constexpr int kPinCount = BOARD_PINS;
// Real sleeps (a speed factor above 0) are taken in slices of at most this long, with the
// wait watch asked between them.
inline constexpr std::uint64_t kSleepSliceNs = 10'000'000;

class Panel;
class Outputs;

class Board final : public Clock {
 public:
  explicit Board(BoardSettings settings = {});
  ~Board();
  Board(const Board&) = delete;
  Board& operator=(const Board&) = delete;

  // The board that the C calls of board.h drive, set up from the environment on first use.
  // Inline, since every line write and byte of the program goes through it.
  static Board& instance() { return instance_ ? *instance_ : make_instance(); }

  // Starts over: virtual time 0, lines unset, event log empty, new settings, and a new
  // panel when the settings ask for one (the old panel finishes its outputs first).
  void reset(BoardSettings settings);
  // Puts `device` on the lines in place of the panel; nullptr leaves them undriven.
  void attach(Device* device) { device_ = device; }
  // The board's own emulated panel, or nullptr when the settings have none.
  Panel* panel() { return panel_.get(); }
  // Whether every output the settings asked for has been written whole so far.
  bool outputs_complete() const;
  // Gives the run's outputs up unfinished: none is put in place, every old one stays as it
  // was (a replay whose trace turned out bad).
  void discard_outputs();
  // A run that a signal asked to stop ends here: its outputs finished as far as it went,
  // what the program printed written out, and the process ended by the signal.
  void stop_if_asked() {
    if (epdfile::stop_signal() != 0) [[unlikely]] {
      stop();
    }
  }

  // The board library's calls.
  int setup();
  void pin_mode(int pin, int mode);
  void pull_up_dn(int pin, int pull);
  int spi_setup(int channel, int speed);
  void write(int pin, int level);
  int read(int pin);
  std::uint8_t spi(int channel, std::uint8_t byte);
  int spi_data_rw(int channel, unsigned char* data, int len);
  void delay_ms(unsigned int ms);
  void counted_pause(std::uint32_t units);

  // Asked between the slices of every real sleep; when it returns false, the sleep ends
  // at once: a wait for the panel then moves the clock only as far as it slept, a delay
  // all of its time. Empty: sleeps are never cut.
  void watch_waits(std::function<bool()> keep_waiting) { keep_waiting_ = std::move(keep_waiting); }

  std::uint64_t now_ns() const override { return now_ns_; }
  // The board's time of day, in milliseconds since 1970: the settings' clock, run on
  // virtual time.
  std::uint64_t time_ms() const { return settings_.clock_ms + now_ns_ / 1'000'000; }
  // When the panel came up blank, on the same clock: when the board made it, or what its
  // state file says.
  std::uint64_t powered_since_ms() const;
  // Moves the clock forward to `t` (never back), as a replay does to a call's time.
  void advance_to(std::uint64_t t);
  // The same, sleeping for real the scaled remainder when the speed factor is above 0: for
  // a device that holds the caller.
  void wait_until(std::uint64_t t) override;
  // How long one SPI byte takes at the clock rate of the last SPI set-up.
  std::uint64_t spi_byte_ns() const override { return spi_byte_ns_; }
  int output_level(int pin) const;  // last level written, -1 if never written
  const std::vector<Event>& events() const { return events_; }
  void clear_events() { events_.clear(); }
  const BoardSettings& settings() const { return settings_; }

 private:
  static Board& make_instance();
  static inline Board* instance_ = nullptr;

  // Whether calls are kept at all (event log or trace): one test on the per-byte path.
  bool keeping() const { return keeping_; }
  void log(const Event& event);
  void keep(const Event& event);
  void spend(std::uint64_t ns);
  std::uint64_t sleep_scaled(std::uint64_t virtual_ns);
  void close_panel();
  [[noreturn]] void stop();

  BoardSettings settings_;
  FailedOutputs failed_;
  std::unique_ptr<epdtrace::TraceWriter> trace_;
  bool keeping_ = false;  // record_events or a trace: set with them
  std::vector<Event> events_;
  Device* device_ = nullptr;
  std::uint64_t now_ns_ = 0;
  std::uint64_t spi_byte_ns_ = kCallCostNs;
  signed char level_[kPinCount];
  signed char pull_[kPinCount];
  std::unique_ptr<Panel> panel_;
  std::unique_ptr<Outputs> outputs_;  // what watches the panel
  std::function<bool()> keep_waiting_;
};

// The calls every byte of the program makes, inline: a full frame is 40000 of them.

inline void Board::log(const Event& event) {
  if (keeping()) [[unlikely]] {
    keep(event);
  }
}

inline void Board::spend(std::uint64_t ns) {
  now_ns_ += ns;
  stop_if_asked();
}

inline void Board::write(int pin, int level) {
  const int value = level ? 1 : 0;
  if (keeping()) [[unlikely]] {
    keep({now_ns_, Call::kWrite, pin, level, 0});
  }
  if (static_cast<unsigned>(pin) < static_cast<unsigned>(kPinCount)) {
    level_[pin] = static_cast<signed char>(value);
    if (device_) {
      device_->line_written(pin, value, now_ns_);
    }
  }
  spend(kCallCostNs);
}

inline std::uint8_t Board::spi(int channel, std::uint8_t byte) {
  const std::uint8_t received = device_ ? device_->spi_byte(byte, now_ns_) : 0;
  if (keeping()) [[unlikely]] {
    keep({now_ns_, Call::kSpi, channel, byte, received});
  }
  spend(spi_byte_ns_);
  return received;
}

inline int Board::spi_data_rw(int channel, unsigned char* data, int len) {
  for (int i = 0; i < len; ++i) {
    data[i] = spi(channel, data[i]);
  }
  return len;
}

}  // namespace epdsim

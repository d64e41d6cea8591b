// The emulated panel: a model of the panel's controller hanging on the emulated board's
// lines. It decodes the bytes the board moves, keeps the two display memories and the
// registers, drives the busy line on virtual time, works out what the panel shows after
// every refresh, and reports every byte a real panel would ignore or refuse. It writes no
// file and prints nothing: it tells its observers (sim/observer.h) what happened.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/device.h"
#include "sim/frame.h"
#include "sim/observer.h"
#include "sim/panel_options.h"
#include "sim/panel_state.h"
#include "sim/picture.h"
#include "sim/registers.h"
#include "sim/report.h"

namespace epdsim {

class Panel final : public Device {
 public:
  // The panel runs on `clock`, which must outlive it.
  Panel(Clock& clock, PanelOptions options);
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // Adds an observer, which must outlive the panel's finish().
  void watch(PanelObserver& observer);

  // What it keeps while powered, and the same taken back before anything reaches it: a
  // panel that stayed powered between two runs.
  PanelState state() const;
  void restore(const PanelState& state);
  std::uint64_t powered_since_ms() const { return powered_since_ms_; }

  void line_written(int pin, int level, std::uint64_t now_ns) override;
  std::uint8_t spi_byte(std::uint8_t mosi, std::uint64_t now_ns) override;
  int line_level(int pin, std::uint64_t now_ns) override;

  const Registers& registers() const { return regs_; }
  const Memory& black_memory() const { return black_; }
  const Memory& red_memory() const { return red_; }
  const Picture& shown() const { return shown_; }
  const std::vector<Refresh>& refreshes() const { return refreshes_; }  // with keep_frames
  const std::vector<Frame>& frames() const { return frames_; }
  const std::vector<Report>& reports() const { return reports_; }
  bool asleep() const { return asleep_; }
  bool in_reset() const { return rst_ == 0; }
  bool busy(std::uint64_t now_ns) const { return asleep_ || now_ns < busy_until_; }
  RunCounts counts() const;

  // Ends the run: closes the command under way and the run of reports, and tells the
  // observers that it is over. Runs once.
  void finish();

 private:
  enum class Phase : std::uint8_t { kIdle, kUnknown, kCommand, kMemory };

  // Lines and busy timing.
  void reset_edge(int level, std::uint64_t now);
  void signal_written(int pin, int level, std::uint64_t now);
  void hold_busy(std::uint64_t from, std::uint64_t until);
  void settle(std::uint64_t now);
  void signal(Line line, int level, std::uint64_t now);
  // Bytes and commands.
  void command_byte(std::uint8_t byte, std::uint64_t now);
  void data_byte(std::uint8_t byte, std::uint64_t now);
  void end_command(std::uint64_t now);
  void apply(std::uint64_t now);
  void set_register(const std::uint8_t* a, std::uint64_t now);
  // Memories.
  void begin_memory_write(std::uint8_t code, const char* name, std::uint64_t now);
  void store(std::uint8_t byte, std::uint64_t now);
  // Resets, refreshes, sleep.
  void software_reset(std::uint64_t now);
  void activate(std::uint64_t now);
  void keep(const Refresh& refresh);
  void show_frame(const Refresh& refresh);
  void show_partial(BoxAround& changed, Ghosts& ghosts);
  void enter_deep_sleep(std::uint64_t now);
  // Reports.
  void refuse(std::uint8_t byte, std::uint64_t now);
  void report(Report report);
  void report_ghosts(const BoxAround& ghosts, std::uint64_t now);
  void close_report_run();

  Clock& clock_;
  std::vector<PanelObserver*> observers_;
  std::vector<PanelObserver*> line_observers_;     // those that want every line and byte
  std::vector<PanelObserver*> refresh_observers_;  // and those that want refreshes

  Registers regs_ = kRegisterDefaults;
  Memory black_;
  Memory red_;
  Picture shown_;

  int cs_ = -1;  // line levels as last written, -1 never
  int dc_ = -1;
  int rst_ = -1;
  bool asleep_ = false;
  bool update_control_set_ = false;  // 0x22 written since power-up or the last reset
  std::uint64_t busy_until_ = 0;
  bool busy_signalled_high_ = false;  // the busy level last told to the line observers
  std::uint32_t sleeping_reads_ = 0;

  Phase phase_ = Phase::kIdle;
  std::uint8_t command_ = 0;
  std::uint64_t command_time_ = 0;
  int expected_ = 0;
  int received_ = 0;
  std::array<std::uint8_t, 4> args_{};
  Memory* target_ = nullptr;
  MemoryWrite write_{};

  std::vector<Report> reports_;
  bool report_run_open_ = false;
  bool reported_this_byte_ = false;

  std::vector<Refresh> refreshes_;  // with keep_frames
  std::vector<Frame> frames_;       // with keep_frames
  int refreshes_of_kind_[kRefreshKinds] = {};
  int frames_shown_ = 0;  // since the panel was powered, as its state file keeps it
  int frames_this_run_ = 0;
  PanelOptions options_;
  std::uint64_t powered_since_ms_;

  bool finished_ = false;
  bool touched_ = false;  // a line or a byte has reached the panel
};

}  // namespace epdsim

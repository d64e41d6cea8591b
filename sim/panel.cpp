// The controller model. A byte's road through it:
//
//   spi_byte -> store                      (a memory write under way: the hot path)
//            -> data_byte -> apply -> set_register, activate, software_reset, ...
//            -> command_byte -> begin_memory_write, or apply for a command without data
//            -> refuse -> report           (chip select high, in reset, busy or asleep)
//
// Observers hear of every step that a person may want to see; the model itself keeps only
// what the controller keeps, plus the refreshes and reports a test may ask about.
#include "sim/panel.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "sim/command_set.h"
#include "sim/panel_timing.h"

namespace epdsim {
namespace {

constexpr std::uint64_t kForever = ~std::uint64_t{0};
// A program that reads the busy line this often in a row while the panel sleeps, touching
// no other line in between, is waiting for a fall that a sleeping panel never gives.
constexpr std::uint32_t kSleepingReadsToHang = 1000;

// In X-decrement mode a byte is laid down in the scan direction: its most significant bit
// lands on the highest pixel column of its byte column.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
  std::array<std::uint8_t, 256> table{};
  for (int b = 0; b < 256; ++b) {
    int r = 0;
    for (int i = 0; i < 8; ++i) {
      r |= ((b >> i) & 1) << (7 - i);
    }
    table[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(r);
  }
  return table;
}();

std::uint64_t busy_duration(RefreshKind kind) {
  switch (kind) {
    case RefreshKind::kFull:
      return kBusyDurations.full_ns;
    case RefreshKind::kFast:
      return kBusyDurations.fast_ns;
    case RefreshKind::kBase:
      return kBusyDurations.base_ns;
    case RefreshKind::kPartial:
      return kBusyDurations.partial_ns;
    case RefreshKind::kLoad:
      return kBusyDurations.load_ns;
  }
  return kBusyDurations.full_ns;
}

}  // namespace

Panel::Panel(Clock& clock, PanelOptions options)
    : clock_(clock),
      black_(kBlankBlackMemory),
      red_{},
      options_(options),
      powered_since_ms_(options.powered_since_ms) {}

void Panel::watch(PanelObserver& observer) {
  observers_.push_back(&observer);
  if (observer.wants_lines()) {
    line_observers_.push_back(&observer);
  }
  if (observer.wants_refreshes()) {
    refresh_observers_.push_back(&observer);
  }
}

PanelState Panel::state() const {
  return {.black = black_,
          .red = red_,
          .shown = shown_,
          .registers = regs_,
          .update_control_set = update_control_set_,
          .asleep = asleep_,
          .frames = frames_shown_,
          .powered_since_ms = powered_since_ms_};
}

void Panel::restore(const PanelState& state) {
  black_ = state.black;
  red_ = state.red;
  shown_ = state.shown;
  regs_ = state.registers;
  update_control_set_ = state.update_control_set;
  frames_shown_ = state.frames;
  powered_since_ms_ = state.powered_since_ms;
  asleep_ = state.asleep;
  busy_until_ = asleep_ ? kForever : 0;
  if (asleep_ && !line_observers_.empty()) {
    signal(Line::kBusy, 1, 0);  // a sleeping panel holds its busy line high
    busy_signalled_high_ = true;
  }
}

// ---- Lines ------------------------------------------------------------------------------

// Chip select and data/command, which every byte moves, are a store; what takes more is out
// of line, so that this path keeps to the registers a call may use as it likes.
void Panel::line_written(int pin, int level, std::uint64_t now) {
  sleeping_reads_ = 0;
  touched_ = true;
  if (!line_observers_.empty()) [[unlikely]] {
    signal_written(pin, level, now);
  }
  if (pin == PIN_CS) {
    cs_ = level;
  } else if (pin == PIN_DC) {
    dc_ = level;
  } else if (pin == PIN_RST) {
    reset_edge(level, now);
  }
}

[[gnu::noinline]] void Panel::signal_written(int pin, int level, std::uint64_t now) {
  settle(now);
  if (pin == PIN_CS) {
    signal(Line::kCs, level, now);
  } else if (pin == PIN_DC) {
    signal(Line::kDc, level, now);
  } else if (pin == PIN_RST) {
    signal(Line::kReset, level, now);
  }
}

void Panel::signal(Line line, int level, std::uint64_t now) {
  for (PanelObserver* o : line_observers_) {
    o->line_changed(line, level, now);
  }
}

[[gnu::noinline]] void Panel::reset_edge(int level, std::uint64_t now) {
  const int before = rst_;
  rst_ = level;
  if (level == 0 && before != 0) {
    end_command(now);
    if (!asleep_) {
      busy_until_ = now;  // reset stops whatever the controller was doing
    }
    for (PanelObserver* o : observers_) {
      o->reset_changed(true, now);
    }
    return;
  }
  if (level == 1 && before == 0) {
    // The controller comes out of reset awake, with no command under way; registers and
    // memories keep what they held.
    close_report_run();
    asleep_ = false;
    update_control_set_ = false;
    phase_ = Phase::kIdle;
    hold_busy(now, now + kBusyDurations.hardware_reset_ns);
    for (PanelObserver* o : observers_) {
      o->reset_changed(false, now);
    }
  }
}

int Panel::line_level(int pin, std::uint64_t now) {
  if (pin != PIN_BUSY) {
    return -1;
  }
  settle(now);
  if (asleep_) {
    if (++sleeping_reads_ >= kSleepingReadsToHang) {
      sleeping_reads_ = 0;
      report({.time_ns = now, .kind = ReportKind::kWaitsForever});
    }
    return 1;
  }
  if (now < busy_until_) {
    clock_.wait_until(busy_until_);  // the caller would spin until then: skip to it
    return 1;
  }
  return 0;
}

void Panel::hold_busy(std::uint64_t from, std::uint64_t until) {
  busy_until_ = until;
  if (!line_observers_.empty() && until > from) {
    signal(Line::kBusy, 1, from);
    busy_signalled_high_ = true;
  }
}

// The busy line falls once its time is up; the line observers hear of it, at the time it
// fell, as soon as the panel next notices the time.
void Panel::settle(std::uint64_t now) {
  if (busy_signalled_high_ && !asleep_ && now >= busy_until_) {
    signal(Line::kBusy, 0, busy_until_);
    busy_signalled_high_ = false;
  }
}

// ---- Bytes ------------------------------------------------------------------------------

// Each byte of a memory write: inline in spi_byte(), the only caller. The box around what
// was written grows by tests that hold after a write's first row and column.
[[gnu::always_inline]] inline void Panel::store(std::uint8_t byte, std::uint64_t now) {
  const int x = regs_.x_counter;
  const int y = regs_.y_counter;
  ++write_.bytes;
  if (x < EPD_ROW_BYTES && y < EPD_HEIGHT) [[likely]] {
    (*target_)[static_cast<std::size_t>(y * EPD_ROW_BYTES + x)] =
        (regs_.data_entry & EPD_ENTRY_X_UP) ? byte : kReversed[byte];
    if (x < write_.x_low) {
      write_.x_low = x;
    }
    if (x > write_.x_high) {
      write_.x_high = x;
    }
    if (y < write_.y_low) {
      write_.y_low = y;
    }
    if (y > write_.y_high) {
      write_.y_high = y;
    }
  } else {
    ++write_.dropped;
    report({.time_ns = now,
            .kind = ReportKind::kOutsideMemory,
            .command = command_,
            .byte = byte,
            .x = x,
            .y = y});
  }
  advance_counters(regs_);
}

std::uint8_t Panel::spi_byte(std::uint8_t byte, std::uint64_t now) {
  sleeping_reads_ = 0;
  touched_ = true;
  if (!line_observers_.empty()) [[unlikely]] {
    settle(now);
    for (PanelObserver* o : line_observers_) {
      o->byte_clocked(byte, now, clock_.spi_byte_ns());
    }
  }
  if (cs_ == 0 && rst_ != 0 && now >= busy_until_ && !asleep_) [[likely]] {
    if (dc_ == EPD_DC_DATA && phase_ == Phase::kMemory) [[likely]] {
      store(byte, now);
    } else if (dc_ == EPD_DC_DATA) {
      data_byte(byte, now);
    } else {
      command_byte(byte, now);
    }
  } else {
    refuse(byte, now);
  }
  if (!reported_this_byte_) {
    report_run_open_ = false;
  }
  reported_this_byte_ = false;
  return 0;  // nothing is read back from the panel
}

void Panel::refuse(std::uint8_t byte, std::uint64_t now) {
  Report r;
  r.time_ns = now;
  r.byte = byte;
  r.command = command_;
  if (cs_ != 0) {
    r.kind = ReportKind::kNoChipSelect;
  } else if (rst_ == 0) {
    r.kind = ReportKind::kInReset;
  } else if (asleep_) {
    r.kind = ReportKind::kAsleep;
  } else {
    r.kind = ReportKind::kBusy;
  }
  report(r);
}

void Panel::command_byte(std::uint8_t byte, std::uint64_t now) {
  end_command(now);
  command_ = byte;
  command_time_ = now;
  received_ = 0;
  const CommandInfo* info = find_command(byte);
  if (!info) {
    phase_ = Phase::kUnknown;
    report({.time_ns = now, .kind = ReportKind::kUnknownCommand, .command = byte, .byte = byte});
    return;
  }
  expected_ = info->data_count;
  if (expected_ == kAnyDataCount) {
    begin_memory_write(byte, info->name, now);
    return;
  }
  phase_ = Phase::kCommand;
  if (expected_ == 0) {
    apply(now);
  }
}

void Panel::data_byte(std::uint8_t byte, std::uint64_t now) {
  switch (phase_) {
    case Phase::kMemory:
      store(byte, now);
      return;
    case Phase::kCommand:
      if (received_ < expected_) {
        args_[static_cast<std::size_t>(received_++)] = byte;
        if (received_ == expected_) {
          apply(now);
        }
        return;
      }
      report({.time_ns = now,
              .kind = ReportKind::kTooManyData,
              .command = command_,
              .byte = byte,
              .expected = expected_});
      return;
    case Phase::kUnknown:
      return;  // the unknown command has been reported; its data goes with it
    case Phase::kIdle:
      report({.time_ns = now, .kind = ReportKind::kStrayData, .byte = byte});
      return;
  }
}

// The command under way ends: a memory write closes, a short one is reported.
void Panel::end_command(std::uint64_t now) {
  if (phase_ == Phase::kMemory) {
    for (PanelObserver* o : observers_) {
      o->memory_written(write_);
    }
  }
  if (phase_ == Phase::kCommand && received_ < expected_) {
    report({.time_ns = now,
            .kind = ReportKind::kTooFewData,
            .command = command_,
            .byte = command_,
            .expected = expected_,
            .received = received_});
  }
  phase_ = Phase::kIdle;
}

void Panel::apply(std::uint64_t now) {
  const CommandRecord record{command_time_, command_, find_command(command_)->name, args_.data(),
                             received_};
  for (PanelObserver* o : observers_) {
    o->command_applied(record);
  }
  set_register(args_.data(), now);
}

void Panel::set_register(const std::uint8_t* a, std::uint64_t now) {
  switch (command_) {
    case EPD_CMD_DRIVER_OUTPUT:
      regs_.driver_output = {a[0], a[1], a[2]};
      break;
    case EPD_CMD_DEEP_SLEEP:
      if (a[0] & EPD_SLEEP_MODES) {
        enter_deep_sleep(now);
      }
      break;
    case EPD_CMD_DATA_ENTRY:
      regs_.data_entry = static_cast<std::uint8_t>(a[0] & EPD_ENTRY_BITS);
      break;
    case EPD_CMD_SOFTWARE_RESET:
      software_reset(now);
      break;
    case EPD_CMD_TEMPERATURE_SENSOR:
      regs_.temperature_sensor = a[0];
      break;
    case EPD_CMD_WRITE_TEMPERATURE:
      regs_.temperature = {a[0], a[1]};
      break;
    case EPD_CMD_MASTER_ACTIVATION:
      activate(now);
      break;
    case EPD_CMD_UPDATE_OPTIONS:
      regs_.update_ram = {a[0], a[1]};
      break;
    case EPD_CMD_UPDATE_CONTROL:
      regs_.update_control = a[0];
      update_control_set_ = true;
      break;
    case EPD_CMD_BORDER:
      regs_.border = a[0];
      break;
    case EPD_CMD_X_WINDOW:
      regs_.x_start = a[0];
      regs_.x_end = a[1];
      break;
    case EPD_CMD_Y_WINDOW:
      regs_.y_start = decode_row(a);
      regs_.y_end = decode_row(a + 2);
      break;
    case EPD_CMD_X_COUNTER:
      regs_.x_counter = a[0];
      break;
    case EPD_CMD_Y_COUNTER:
      regs_.y_counter = decode_row(a);
      break;
    default:
      break;
  }
}

// ---- Memories ---------------------------------------------------------------------------

void Panel::begin_memory_write(std::uint8_t code, const char* name, std::uint64_t now) {
  phase_ = Phase::kMemory;
  target_ = code == EPD_CMD_WRITE_BLACK ? &black_ : &red_;
  write_ = {.time_ns = now,
            .code = code,
            .name = name,
            .x_low = INT_MAX,
            .x_high = INT_MIN,
            .y_low = INT_MAX,
            .y_high = INT_MIN};
}

// ---- Resets, refreshes, sleep -----------------------------------------------------------

void Panel::software_reset(std::uint64_t now) {
  regs_ = kRegisterDefaults;
  update_control_set_ = false;
  const std::uint64_t done = now + clock_.spi_byte_ns();
  hold_busy(done, done + kBusyDurations.software_reset_ns);
}

void Panel::activate(std::uint64_t now) {
  if (!update_control_set_) {
    report({.time_ns = now,
            .kind = ReportKind::kNoUpdateControl,
            .command = EPD_CMD_MASTER_ACTIVATION,
            .byte = EPD_CMD_MASTER_ACTIVATION});
  }
  const std::uint8_t control = regs_.update_control;
  const RefreshKind kind = refresh_kind(control);
  const std::uint64_t start = now + clock_.spi_byte_ns();
  const std::uint64_t duration = busy_duration(kind);
  hold_busy(start, start + duration);

  Refresh refresh{kind, control, now, duration, 0};
  ++refreshes_of_kind_[static_cast<int>(kind)];
  if (kind == RefreshKind::kLoad) {
    keep(refresh);
    for (PanelObserver* o : refresh_observers_) {
      o->refreshed(refresh, nullptr);
    }
    return;
  }
  refresh.frame = ++frames_shown_;
  ++frames_this_run_;
  keep(refresh);
  show_frame(refresh);
}

// A long run keeps no refresh: only their counts.
void Panel::keep(const Refresh& refresh) {
  if (options_.keep_frames) {
    refreshes_.push_back(refresh);
  }
}

void Panel::show_frame(const Refresh& refresh) {
  BoxAround changed;
  Ghosts ghosts;
  if (refresh.kind == RefreshKind::kPartial) {
    show_partial(changed, ghosts);
  } else {
    show_memories(black_, red_, shown_);
  }
  // The frame is a copy of the whole picture: made only for those who take it, since a long
  // replay without outputs shows thousands.
  if (!refresh_observers_.empty() || options_.keep_frames) {
    const Frame frame{refresh.frame, refresh.kind, refresh.control, refresh.time_ns,
                      shown_,        changed,      ghosts};
    for (PanelObserver* o : refresh_observers_) {
      o->refreshed(refresh, &frame);
    }
    if (options_.keep_frames) {
      frames_.push_back(frame);
    }
  }
  if (!ghosts.around.empty()) {
    report_ghosts(ghosts.around, refresh.time_ns);
  }
}

// Display mode 2 drives only the pixels whose black and red bits differ. Then the
// controller either copies the black memory into the red one, so that the next partial
// refresh compares against this picture, or keeps the red memory as it was written.
void Panel::show_partial(BoxAround& changed, Ghosts& ghosts) {
  changed = show_changes(black_, red_, shown_);
  if (options_.partial == PartialModel::kCopy) {
    red_ = black_;
  }
  ghosts = find_ghosts(black_, shown_);
}

void Panel::enter_deep_sleep(std::uint64_t now) {
  asleep_ = true;
  if (!line_observers_.empty()) {
    signal(Line::kBusy, 1, now + clock_.spi_byte_ns());
    busy_signalled_high_ = true;
  }
  busy_until_ = kForever;
}

// ---- Reports ----------------------------------------------------------------------------

void Panel::report_ghosts(const BoxAround& ghosts, std::uint64_t now) {
  const LandscapeBox box = landscape(ghosts.box());
  report({.time_ns = now,
          .kind = ReportKind::kGhosts,
          .command = EPD_CMD_MASTER_ACTIVATION,
          .byte = EPD_CMD_MASTER_ACTIVATION,
          .x = box.x_first,
          .y = box.y_first,
          .x_last = box.x_last,
          .y_last = box.y_last,
          .pixels = ghosts.count()});
}

void Panel::report(Report r) {
  reported_this_byte_ = true;
  if (report_run_open_ && !reports_.empty()) {
    Report& last = reports_.back();
    if (last.kind == r.kind && last.command == r.command) {
      ++last.count;
      return;
    }
  }
  close_report_run();
  report_run_open_ = true;
  reports_.push_back(r);
  for (PanelObserver* o : observers_) {
    o->reported(r);
  }
}

void Panel::close_report_run() {
  if (report_run_open_ && !reports_.empty() && reports_.back().count > 1) {
    for (PanelObserver* o : observers_) {
      o->report_repeated(reports_.back());
    }
  }
  report_run_open_ = false;
}

// ---- The end ----------------------------------------------------------------------------

RunCounts Panel::counts() const {
  RunCounts counts;
  std::copy(std::begin(refreshes_of_kind_), std::end(refreshes_of_kind_), counts.refreshes);
  counts.frames = frames_this_run_;  // whatever the panel showed before
  counts.reports = reports_.size();
  for (const Report& r : reports_) {
    counts.ghost_reports += r.kind == ReportKind::kGhosts;
  }
  counts.driven = touched_;
  return counts;
}

void Panel::finish() {
  if (finished_) {
    return;
  }
  finished_ = true;
  const std::uint64_t now = clock_.now_ns();
  end_command(now);  // a memory write closes; a command still short of its data is reported
  close_report_run();
  settle(now);
  const RunCounts run = counts();
  for (PanelObserver* o : observers_) {
    o->finished(run, now);
  }
}

}  // namespace epdsim

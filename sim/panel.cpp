#include "sim/panel.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>

#include "epd/commands.h"
#include "sim/command_log.h"
#include "sim/command_set.h"
#include "sim/frames.h"
#include "sim/panel_timing.h"
#include "sim/preview.h"
#include "sim/vcd.h"

namespace epdsim {
namespace {

constexpr std::uint8_t kEntryXUp = 0x01;
constexpr std::uint8_t kEntryYUp = 0x02;
constexpr std::uint8_t kEntryYFirst = 0x04;
constexpr std::uint8_t kControlDisplay = 0x04;
constexpr std::uint8_t kControlMode2 = 0x08;
constexpr std::uint16_t kRowMask = 0x1FF;  // the Y window and counter hold 9 bits
constexpr std::uint64_t kForever = ~std::uint64_t{0};
// A program that reads the busy line this often in a row while the panel sleeps, touching
// no other line in between, is waiting for a fall that a sleeping panel never gives.
constexpr std::uint32_t kSleepingReadsToHang = 1000;
// Reports beyond this many go to the log and the summary, not to standard error.
constexpr int kReportsOnConsole = 20;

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

std::uint16_t row_value(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint16_t>(low | (high & 1) << 8);
}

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

const char* refresh_name(RefreshKind kind) {
  switch (kind) {
    case RefreshKind::kFull:
      return "full";
    case RefreshKind::kFast:
      return "fast";
    case RefreshKind::kBase:
      return "base";
    case RefreshKind::kPartial:
      return "partial";
    case RefreshKind::kLoad:
      return "load";
  }
  return "full";
}

RefreshKind refresh_kind(std::uint8_t control) {
  if (!(control & kControlDisplay)) {
    return RefreshKind::kLoad;
  }
  if (control & kControlMode2) {
    return RefreshKind::kPartial;
  }
  if (control == epd::kUpdateFast) {
    return RefreshKind::kFast;
  }
  if (control == epd::kUpdateBaseMap) {
    return RefreshKind::kBase;
  }
  return RefreshKind::kFull;
}

Panel::Panel(Board& board, const BoardSettings& settings)
    : board_(board),
      keep_frames_(settings.keep_frames),
      console_(settings.console),
      preview_(settings.preview) {
  // Never written since power-up: a white black memory and an empty red one.
  black_.fill(0xFF);
  red_.fill(0x00);
  if (!settings.log_path.empty()) {
    log_ = CommandLog::open(settings.log_path);
  }
  if (!settings.vcd_path.empty()) {
    vcd_ = VcdWriter::open(settings.vcd_path);
  }
  if (!settings.out_dir.empty()) {
    folder_ = FrameFolder::open(settings.out_dir);
  }
}

Panel::~Panel() {
  finish();
}

// ---- Lines ------------------------------------------------------------------------------

void Panel::line_written(int pin, int level, std::uint64_t now) {
  sleeping_reads_ = 0;
  touched_ = true;
  if (vcd_) [[unlikely]] {
    draw_line(pin, level, now);
  }
  if (pin == kWiring.cs) {
    cs_ = level;
  } else if (pin == kWiring.dc) {
    dc_ = level;
  } else if (pin == kWiring.rst) {
    reset_edge(level, now);
  }
}

void Panel::draw_line(int pin, int level, std::uint64_t now) {
  settle(now);
  if (pin == kWiring.cs) {
    vcd_->change(Signal::kCs, level, now);
  } else if (pin == kWiring.dc) {
    vcd_->change(Signal::kDc, level, now);
  } else if (pin == kWiring.rst) {
    vcd_->change(Signal::kReset, level, now);
  }
}

void Panel::reset_edge(int level, std::uint64_t now) {
  const int before = rst_;
  rst_ = level;
  if (level == 0 && before != 0) {
    end_command(now);
    if (!asleep_) {
      busy_until_ = now;  // reset stops whatever the controller was doing
    }
    if (log_) {
      log_->line(now, "reset line low: controller held in reset");
    }
    return;
  }
  if (level == 1 && before == 0) {
    // The controller comes out of reset awake, with no command under way; registers and
    // memories keep what they held.
    close_report_run();
    asleep_ = false;
    phase_ = Phase::kIdle;
    hold_busy(now, now + kBusyDurations.hardware_reset_ns);
    if (log_) {
      log_->line(now, "reset line high: controller out of reset, registers and memories kept");
    }
  }
}

int Panel::line_level(int pin, std::uint64_t now) {
  if (pin != kWiring.busy) {
    return -1;
  }
  settle(now);
  if (asleep_) {
    if (++sleeping_reads_ >= kSleepingReadsToHang) {
      hang(now);
    }
    return 1;
  }
  if (now < busy_until_) {
    board_.wait_until(busy_until_);  // the caller would spin until then: skip to it
    return 1;
  }
  return 0;
}

void Panel::hold_busy(std::uint64_t from, std::uint64_t until) {
  busy_until_ = until;
  if (vcd_ && until > from) {
    vcd_->change(Signal::kBusy, 1, from);
    busy_drawn_high_ = true;
  }
}

void Panel::settle(std::uint64_t now) {
  if (vcd_ && busy_drawn_high_ && !asleep_ && now >= busy_until_) {
    vcd_->change(Signal::kBusy, 0, busy_until_);
    busy_drawn_high_ = false;
  }
}

// ---- Bytes ------------------------------------------------------------------------------

std::uint8_t Panel::spi_byte(std::uint8_t byte, std::uint64_t now) {
  sleeping_reads_ = 0;
  touched_ = true;
  if (vcd_) [[unlikely]] {
    settle(now);
    vcd_->spi(byte, now, board_.spi_byte_ns());
  }
  if (cs_ == 0 && rst_ != 0 && now >= busy_until_ && !asleep_) [[likely]] {
    if (dc_ == 1 && phase_ == Phase::kMemory) [[likely]] {
      store(byte, now);
    } else if (dc_ == 1) {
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
    phase_ = Phase::kMemory;
    target_ = byte == epd::kCmdWriteBlackRam ? &black_ : &red_;
    if (log_) {
      log_->memory_begin(now, byte, info->name);
    }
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
  if (phase_ == Phase::kMemory && log_) {
    log_->memory_end();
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
  if (log_) {
    log_->command(command_time_, command_, find_command(command_)->name, args_.data(), received_);
  }
  const auto& a = args_;
  switch (command_) {
    case epd::kCmdDriverOutput:
      regs_.driver_output = {a[0], a[1], a[2]};
      break;
    case epd::kCmdDeepSleep:
      if (a[0] & 0x03) {
        enter_deep_sleep(now);
      }
      break;
    case epd::kCmdDataEntryMode:
      regs_.data_entry = static_cast<std::uint8_t>(a[0] & 0x07);
      break;
    case epd::kCmdSoftwareReset:
      software_reset(now);
      break;
    case epd::kCmdTemperatureSensor:
      regs_.temperature_sensor = a[0];
      break;
    case epd::kCmdWriteTemperature:
      regs_.temperature = {a[0], a[1]};
      break;
    case epd::kCmdMasterActivation:
      activate(now);
      break;
    case epd::kCmdDisplayUpdate1:
      regs_.update_ram = {a[0], a[1]};
      break;
    case epd::kCmdDisplayUpdate2:
      regs_.update_control = a[0];
      break;
    case epd::kCmdBorderWaveform:
      regs_.border = a[0];
      break;
    case epd::kCmdRamXWindow:
      regs_.x_start = a[0];
      regs_.x_end = a[1];
      break;
    case epd::kCmdRamYWindow:
      regs_.y_start = row_value(a[0], a[1]);
      regs_.y_end = row_value(a[2], a[3]);
      break;
    case epd::kCmdRamXCounter:
      regs_.x_counter = a[0];
      break;
    case epd::kCmdRamYCounter:
      regs_.y_counter = row_value(a[0], a[1]);
      break;
    default:
      break;
  }
}

// ---- Memories ---------------------------------------------------------------------------

inline void Panel::store(std::uint8_t byte, std::uint64_t now) {
  const unsigned x = regs_.x_counter;
  const unsigned y = regs_.y_counter;
  const bool inside = x < epd::kRowBytes && y < epd::kPanelRows;
  if (inside) {
    (*target_)[y * epd::kRowBytes + x] = (regs_.data_entry & kEntryXUp) ? byte : kReversed[byte];
  } else {
    report({.time_ns = now,
            .kind = ReportKind::kOutsideMemory,
            .command = command_,
            .byte = byte,
            .x = static_cast<int>(x),
            .y = static_cast<int>(y)});
  }
  if (log_) {
    log_->memory_byte(static_cast<int>(x), static_cast<int>(y), inside);
  }
  advance_counters();
}

// The counter that moves first steps in its direction; once it has passed its window's
// end it returns to the window's start and the other counter steps.
void Panel::advance_counters() {
  const std::uint8_t mode = regs_.data_entry;
  auto step_x = [&] {
    if (regs_.x_counter == regs_.x_end) {
      regs_.x_counter = regs_.x_start;
      return true;
    }
    regs_.x_counter = static_cast<std::uint8_t>(regs_.x_counter + ((mode & kEntryXUp) ? 1 : -1));
    return false;
  };
  auto step_y = [&] {
    if (regs_.y_counter == regs_.y_end) {
      regs_.y_counter = regs_.y_start;
      return true;
    }
    regs_.y_counter =
        static_cast<std::uint16_t>((regs_.y_counter + ((mode & kEntryYUp) ? 1 : -1)) & kRowMask);
    return false;
  };
  if (mode & kEntryYFirst) {
    if (step_y()) {
      step_x();
    }
  } else if (step_x()) {
    step_y();
  }
}

// ---- Resets, refreshes, sleep -----------------------------------------------------------

void Panel::software_reset(std::uint64_t now) {
  regs_ = kRegisterDefaults;
  const std::uint64_t done = now + board_.spi_byte_ns();
  hold_busy(done, done + kBusyDurations.software_reset_ns);
}

void Panel::activate(std::uint64_t now) {
  const std::uint8_t control = regs_.update_control;
  const RefreshKind kind = refresh_kind(control);
  const std::uint64_t start = now + board_.spi_byte_ns();
  const std::uint64_t duration = busy_duration(kind);
  hold_busy(start, start + duration);

  Refresh refresh{kind, control, now, duration, 0};
  if (kind == RefreshKind::kLoad) {
    refreshes_.push_back(refresh);
    if (log_) {
      log_->refresh(refresh, std::string());
    }
    return;
  }
  if (kind == RefreshKind::kPartial) {
    show_changes(black_, red_, shown_);
    red_ = black_;  // the new picture is the previous one of the next partial refresh
  } else {
    show_memories(black_, red_, shown_);
  }
  refresh.frame = ++frames_shown_;
  refreshes_.push_back(refresh);
  Frame frame{refresh.frame, kind, control, now, shown_};
  if (log_) {
    log_->refresh(refresh, folder_ ? folder_->file_name(frame) : std::string());
  }
  show(frame);
  if (keep_frames_) {
    frames_.push_back(std::move(frame));
  }
}

void Panel::show(const Frame& frame) {
  if (folder_) {
    folder_->add(frame);
  }
  if (preview_) {
    const std::string text = preview_text(frame);
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
}

void Panel::enter_deep_sleep(std::uint64_t now) {
  asleep_ = true;
  const std::uint64_t done = now + board_.spi_byte_ns();
  if (vcd_) {
    vcd_->change(Signal::kBusy, 1, done);
    busy_drawn_high_ = true;
  }
  busy_until_ = kForever;
}

[[noreturn]] void Panel::hang(std::uint64_t now) {
  std::fprintf(stderr,
               "epd-sim: at %.6f s the program waits on the busy line while the panel is in deep "
               "sleep; a real panel keeps the line high until the next reset pulse, so the "
               "program would wait forever. Stopping with status 3.\n",
               static_cast<double>(now) / 1e9);
  if (log_) {
    log_->line(now, "program waits on the busy line of a sleeping panel: stopped with status 3");
  }
  finish();
  std::fflush(nullptr);  // keep what the program printed
  std::_Exit(3);
}

// ---- Reports ----------------------------------------------------------------------------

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
  if (log_) {
    log_->report(r);
  }
  if (console_ && reports_printed_ < kReportsOnConsole) {
    std::fprintf(stderr, "epd-sim: at %.6f s: %s\n", static_cast<double>(r.time_ns) / 1e9,
                 describe(r).c_str());
    if (++reports_printed_ == kReportsOnConsole) {
      std::fprintf(stderr, "epd-sim: further reports only in the summary%s\n",
                   log_ ? " and the log" : "");
    }
  }
}

void Panel::close_report_run() {
  if (report_run_open_ && log_ && !reports_.empty() && reports_.back().count > 1) {
    log_->repeat(reports_.back());
  }
  report_run_open_ = false;
}

// ---- The end ----------------------------------------------------------------------------

namespace {
std::string counted(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}
}  // namespace

std::string Panel::summary() const {
  int shown[kRefreshKinds] = {};
  for (const Refresh& r : refreshes_) {
    ++shown[static_cast<int>(r.kind)];
  }
  std::string text =
      counted(static_cast<std::size_t>(frames_shown_), "refresh", "refreshes") + " shown (";
  bool first = true;
  for (RefreshKind kind :
       {RefreshKind::kFull, RefreshKind::kFast, RefreshKind::kBase, RefreshKind::kPartial}) {
    text += (first ? "" : ", ") + std::to_string(shown[static_cast<int>(kind)]) + " " +
            refresh_name(kind);
    first = false;
  }
  text += "), " + counted(static_cast<std::size_t>(shown[static_cast<int>(RefreshKind::kLoad)]),
                          "load", "loads");
  text += ", " + counted(reports_.size(), "report", "reports");
  if (folder_) {
    text += "; frames: " + folder_->index_path();
  } else {
    text += "; frames not kept (set EPD_SIM_OUT=DIR to keep them)";
  }
  return text;
}

void Panel::finish() {
  if (finished_) {
    return;
  }
  finished_ = true;
  const std::uint64_t now = board_.now_ns();
  if (phase_ == Phase::kMemory && log_) {
    log_->memory_end();
  }
  close_report_run();
  settle(now);
  if (folder_) {
    folder_->write_index();
  }
  if (log_) {
    log_->line(now, "end: " + summary());
  }
  log_.reset();
  if (vcd_) {
    vcd_->finish(now);
  }
  vcd_.reset();
  if (console_ && touched_) {  // a board that never drove the panel has nothing to say
    std::fflush(stdout);       // the program's last lines come before the summary
    std::fprintf(stderr, "epd-sim: %s\n", summary().c_str());
  }
}

}  // namespace epdsim

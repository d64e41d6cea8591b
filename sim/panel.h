// The emulated panel: a model of the panel's controller hanging on the emulated board's
// lines. It decodes the bytes the board moves, keeps the two display memories and the
// registers, drives the busy line on virtual time, works out what the panel shows after
// every refresh, and reports every byte a real panel would ignore or refuse.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/board.h"
#include "sim/picture.h"
#include "sim/report.h"

namespace epdsim {

class CommandLog;
class FrameFolder;
class VcdWriter;

// The panel's lines, in the board library's pin numbering.
struct PanelWiring {
  int cs = 10;
  int rst = 0;
  int dc = 6;
  int busy = 5;
};
inline constexpr PanelWiring kWiring{};

struct Registers {
  std::array<std::uint8_t, 3> driver_output;  // 0x01
  std::uint8_t data_entry;                    // 0x11: bit 0 X up, bit 1 Y up, bit 2 Y first
  std::uint8_t x_start;                       // 0x44, in byte columns
  std::uint8_t x_end;
  std::uint16_t y_start;  // 0x45, 9-bit rows
  std::uint16_t y_end;
  std::uint8_t x_counter;                   // 0x4E
  std::uint16_t y_counter;                  // 0x4F, 9 bits
  std::uint8_t border;                      // 0x3C
  std::uint8_t temperature_sensor;          // 0x18
  std::array<std::uint8_t, 2> temperature;  // 0x1A
  std::array<std::uint8_t, 2> update_ram;   // 0x21
  std::uint8_t update_control;              // 0x22

  friend bool operator==(const Registers&, const Registers&) = default;
};

// The registers after power-up and after the software reset 0x12: counters step up along
// the whole memory, and an update without its own control byte is a full refresh.
inline constexpr Registers kRegisterDefaults = {
    .driver_output = {0xF9, 0x00, 0x00},
    .data_entry = 0x03,
    .x_start = 0,
    .x_end = 15,
    .y_start = 0,
    .y_end = 249,
    .x_counter = 0,
    .y_counter = 0,
    .border = 0xC0,
    .temperature_sensor = 0x48,
    .temperature = {0x00, 0x00},
    .update_ram = {0x00, 0x00},
    .update_control = 0xF7,
};

enum class RefreshKind : std::uint8_t { kFull, kFast, kBase, kPartial, kLoad };
inline constexpr int kRefreshKinds = 5;
const char* refresh_name(RefreshKind kind);  // "full", "fast", "base", "partial", "load"

// What an update control byte selects: bit 0x04 displays, bit 0x08 picks display mode 2.
RefreshKind refresh_kind(std::uint8_t control);

// One run of command 0x20.
struct Refresh {
  RefreshKind kind;
  std::uint8_t control;
  std::uint64_t time_ns;  // when the trigger byte arrived
  std::uint64_t busy_ns;
  int frame;  // number of the frame it showed (from 1), 0 for a load
};

// What a displaying refresh left on the panel.
struct Frame {
  int number;  // from 1
  RefreshKind kind;
  std::uint8_t control;
  std::uint64_t time_ns;
  Picture picture;
};

class Panel final : public Device {
 public:
  // Outputs (frames folder, log, waveform, preview, console) come from the settings.
  Panel(Board& board, const BoardSettings& settings);
  ~Panel() override;
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  void line_written(int pin, int level, std::uint64_t now_ns) override;
  std::uint8_t spi_byte(std::uint8_t mosi, std::uint64_t now_ns) override;
  int line_level(int pin, std::uint64_t now_ns) override;

  const Registers& registers() const { return regs_; }
  const Memory& black_memory() const { return black_; }
  const Memory& red_memory() const { return red_; }
  const Picture& shown() const { return shown_; }
  const std::vector<Refresh>& refreshes() const { return refreshes_; }
  // Every frame shown, when the settings keep them (tests); a long run keeps none.
  const std::vector<Frame>& frames() const { return frames_; }
  int frames_shown() const { return frames_shown_; }
  const std::vector<Report>& reports() const { return reports_; }
  bool asleep() const { return asleep_; }
  bool in_reset() const { return rst_ == 0; }
  bool busy(std::uint64_t now_ns) const { return asleep_ || now_ns < busy_until_; }

  // "4 refreshes shown (2 full, ...), 0 reports; frames: DIR/index.html"
  std::string summary() const;

  // Closes the outputs (the last log lines, the frames page, the waveform's end) and, when
  // the console is on and the panel was driven at all, prints the summary on standard
  // error. Runs once.
  void finish();

 private:
  void draw_line(int pin, int level, std::uint64_t now);
  void reset_edge(int level, std::uint64_t now);
  void command_byte(std::uint8_t byte, std::uint64_t now);
  void data_byte(std::uint8_t byte, std::uint64_t now);
  void end_command(std::uint64_t now);
  void apply(std::uint64_t now);
  void store(std::uint8_t byte, std::uint64_t now);
  void advance_counters();
  void software_reset(std::uint64_t now);
  void activate(std::uint64_t now);
  void enter_deep_sleep(std::uint64_t now);
  void hold_busy(std::uint64_t from, std::uint64_t until);
  void settle(std::uint64_t now);
  void refuse(std::uint8_t byte, std::uint64_t now);
  void report(Report report);
  void close_report_run();
  void show(const Frame& frame);
  [[noreturn]] void hang(std::uint64_t now);

  enum class Phase : std::uint8_t { kIdle, kUnknown, kCommand, kMemory };

  Board& board_;
  Registers regs_ = kRegisterDefaults;
  Memory black_;
  Memory red_;
  Picture shown_;

  int cs_ = -1;  // line levels as last written, -1 never
  int dc_ = -1;
  int rst_ = -1;
  bool asleep_ = false;
  std::uint64_t busy_until_ = 0;
  bool busy_drawn_high_ = false;  // the busy level last put in the waveform
  std::uint32_t sleeping_reads_ = 0;

  Phase phase_ = Phase::kIdle;
  std::uint8_t command_ = 0;
  std::uint64_t command_time_ = 0;
  int expected_ = 0;
  int received_ = 0;
  std::array<std::uint8_t, 4> args_{};
  Memory* target_ = nullptr;

  std::vector<Report> reports_;
  bool report_run_open_ = false;
  bool reported_this_byte_ = false;
  int reports_printed_ = 0;

  std::vector<Refresh> refreshes_;
  std::vector<Frame> frames_;
  int frames_shown_ = 0;
  bool keep_frames_ = false;

  bool console_ = false;
  bool preview_ = false;
  bool finished_ = false;
  bool touched_ = false;  // a line or a byte has reached the panel
  std::unique_ptr<CommandLog> log_;
  std::unique_ptr<VcdWriter> vcd_;
  std::unique_ptr<FrameFolder> folder_;
};

}  // namespace epdsim

// What the emulated board and its panel are asked to do: where their outputs go, how fast
// virtual time runs, which fault to make. Read from the EPD_SIM_* variables by the board
// that the program's calls reach; set directly by the tests and by epd-replay.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sim/panel_options.h"

namespace epdsim {

// The largest speed factor: a thousand real seconds for every virtual one.
inline constexpr double kMaxSpeed = 1000;

// The partial models by the names that EPD_SIM_PARTIAL and epd-replay --partial take; the
// first is the default.
inline constexpr std::pair<const char*, PartialModel> kPartialModelNames[] = {
    {"copy", PartialModel::kCopy}, {"keep", PartialModel::kKeep}};

// The model of that name, or nothing.
std::optional<PartialModel> partial_model_named(std::string_view name);
// The names, as a message lists them: "copy or keep".
std::string partial_model_names();

struct BoardSettings {
  std::string trace_path;      // EPD_SIM_TRACE or EPD_TRACE: write every call to this file
  double speed = 0.0;          // EPD_SIM_SPEED: real seconds slept per virtual second of delay
  bool fail_setup = false;     // EPD_SIM_FAULT=setup: wiringPiSetup() returns -1
  bool record_events = false;  // keep the in-process event log (tests)
  bool keep_frames = false;    // keep every frame the panel showed in memory (tests)
  PartialModel partial = PartialModel::kCopy;  // EPD_SIM_PARTIAL: copy or keep
  // EPD_SIM_STATE: the panel's state file, loaded when the panel is made and saved when the
  // run ends, so that the panel remembers from one run to the next.
  std::string state_path;
  // EPD_SIM_CLOCK, else the real time: the board's time of day, in milliseconds since 1970
  // (UTC), at virtual time 0. From there the board's clock runs on virtual time.
  std::uint64_t clock_ms = 0;

  // The emulated panel on the lines. Off, nothing drives the busy line (it reads its
  // pull-down) until a test attaches a device of its own.
  bool panel = true;
  std::string out_dir;         // EPD_SIM_OUT: a PNG per displayed frame and index.html
  std::string log_path;        // EPD_SIM_LOG: the decoded command log
  std::string vcd_path;        // EPD_SIM_VCD: the line-level waveform
  bool frames_at_end = false;  // the frames replace the old ones only when the run finishes
  bool preview = false;        // EPD_SIM_PREVIEW, else on when standard error is a terminal
  bool console = false;        // reports and the exit summary on standard error (the program's)
  // Whether SIGINT, SIGTERM and SIGHUP, where left at their default, finish the outputs and
  // end the run: a program's own way. An interpreter that hosts the board keeps its own.
  bool catch_stop_signals = true;

  // Reads the EPD_SIM_* variables; a malformed value is reported on standard error and
  // left at its default. EPD_SIM_SPEED is a number from 0 to kMaxSpeed; EPD_SIM_CLOCK is a
  // number of seconds since 1970 or a date and time, YYYY-MM-DDTHH:MM[:SS], local unless
  // it ends in Z (UTC).
  static BoardSettings from_environment();
};

}  // namespace epdsim

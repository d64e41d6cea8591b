// The board a script drives, from the moment it is opened to its close: the emulated board
// or the Linux backend, chosen by name, made the one that the board calls of board.h reach
// (board/either). Only one is open at a time in a process.
//
// Work on the board runs with the GIL released, so that other threads go on while the
// panel is busy. While the board waits, the watch takes the GIL back every few
// milliseconds to see whether a signal came (Ctrl-C) and whether the time is up; either
// stops the wait, and the panel is made safe before the error is raised: a reset pulse
// ends whatever it was doing, then deep sleep, or, when its busy line will not fall, the
// reset held.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "board/linux/board.h"
#include "sim/board.h"

namespace epdpy {

enum class BoardKind { kSim, kLinux };

// "sim" or "linux"; throws std::invalid_argument for another name.
BoardKind board_kind(std::string_view name);
const char* board_name(BoardKind kind);

// A board failure, in the backend's words: the device, the reason and the fix (OSError).
class BoardFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The panel stayed busy for longer than the time allowed (TimeoutError).
class WaitTimedOut : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A second board while one is open (RuntimeError).
class AlreadyOpen : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Session {
 public:
  // Opens the board; nothing is sent to it. Throws AlreadyOpen.
  explicit Session(BoardKind kind);
  // Puts the emulator's outputs in place (frames, page, log, state) or releases the lines.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  BoardKind kind() const { return kind_; }

  // Runs `work` (calls of the driver) with the GIL released and the watch on. Throws
  // WaitTimedOut when a wait outlasts `timeout`, or the error of a signal
  // (KeyboardInterrupt) when one came, in both cases after making the panel safe. Call
  // with the GIL held.
  void run(const std::function<void()>& work, std::chrono::milliseconds timeout);
  // Throws BoardFailure with the last failure the Linux backend told since the last check.
  void check_failures();

  // The emulated board's panel, nullptr on the Linux backend. Read it under hold().
  const epdsim::Panel* emulated_panel() const;
  // Keeps runs of other threads off while the caller reads the panel. Call with the GIL
  // held; it is released while waiting for a run to end.
  std::unique_lock<std::mutex> hold();

 private:
  void make_safe();

  BoardKind kind_;
  std::unique_ptr<epdsim::Board> sim_;
  std::unique_ptr<epdlinux::Board> linux_;
  int failures_told_ = 0;  // of the Linux backend, before the run under way
  std::mutex running_;     // one run at a time, from whichever thread
};

}  // namespace epdpy

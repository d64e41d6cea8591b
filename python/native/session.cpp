#include "python/native/session.h"

#include <pybind11/pybind11.h>

#include <iostream>

#include "board/board.h"
#include "board/either/board.h"
#include "epd/2in13_epd.h"

namespace py = pybind11;

namespace epdpy {
namespace {

using Clock = std::chrono::steady_clock;

// How often a wait looks for a signal: a Ctrl-C is seen well within a tenth of a second.
constexpr auto kSignalCheck = std::chrono::milliseconds(10);
// How long making the panel safe waits for its busy line.
constexpr auto kSafeWait = std::chrono::seconds(1);

Session* open_session = nullptr;

// What a wait may go on for: until its deadline, and, when it looks for them, until a
// signal's handler raises.
class Watch {
 public:
  Watch(std::chrono::milliseconds limit, bool signals)
      : deadline_(Clock::now() + limit), signals_(signals), next_check_(Clock::now()) {}

  // Asked by the board with the GIL released.
  bool keep_waiting() {
    const Clock::time_point now = Clock::now();
    if (signals_ && now >= next_check_) {
      next_check_ = now + kSignalCheck;
      const py::gil_scoped_acquire gil;
      if (PyErr_CheckSignals() != 0) {
        raised_.emplace();  // takes the error the handler raised
        return false;
      }
    }
    if (now >= deadline_) {
      timed_out_ = true;
      return false;
    }
    return true;
  }

  bool timed_out() const { return timed_out_; }
  std::optional<py::error_already_set>& raised() { return raised_; }

 private:
  Clock::time_point deadline_;
  bool signals_;
  Clock::time_point next_check_;
  bool timed_out_ = false;
  std::optional<py::error_already_set> raised_;
};

// The watch of the board chosen at run time, for as long as it lives.
class Watching {
 public:
  explicit Watching(Watch& watch) {
    epdeither::Board::instance().watch([&watch] { return watch.keep_waiting(); });
  }
  ~Watching() { epdeither::Board::instance().watch({}); }
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;
};

std::string seconds_text(std::chrono::milliseconds ms) {
  std::string text = std::to_string(static_cast<double>(ms.count()) / 1000);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) {
    text.pop_back();
  }
  return text;
}

}  // namespace

BoardKind board_kind(std::string_view name) {
  if (name == "sim") {
    return BoardKind::kSim;
  }
  if (name == "linux") {
    return BoardKind::kLinux;
  }
  throw std::invalid_argument(
      "board takes \"sim\" (the emulated board) or \"linux\" (a Raspberry "
      "Pi through the Linux kernel), not \"" +
      std::string(name) + "\"");
}

const char* board_name(BoardKind kind) {
  return kind == BoardKind::kSim ? "sim" : "linux";
}

Session::Session(BoardKind kind) : kind_(kind) {
  if (open_session) {
    throw AlreadyOpen("a Panel is open already: close it (or leave its with block) first");
  }
  epdeither::Board& board = epdeither::Board::instance();
  if (kind == BoardKind::kSim) {
    // Signals are the interpreter's: Ctrl-C is a KeyboardInterrupt, and SIGTERM and SIGHUP
    // do what the script asked of them.
    epdsim::BoardSettings settings = epdsim::BoardSettings::from_environment();
    settings.catch_stop_signals = false;
    sim_ = std::make_unique<epdsim::Board>(std::move(settings));
    board.use(*sim_);
  } else {
    linux_ = std::make_unique<epdlinux::Board>(epdlinux::system_kernel(),
                                               epdlinux::Settings::from_environment(), std::cerr);
    board.use(*linux_);
  }
  open_session = this;
}

Session::~Session() {
  epdeither::Board::instance().use_none();
  open_session = nullptr;
}

const epdsim::Panel* Session::emulated_panel() const {
  return sim_ ? sim_->panel() : nullptr;
}

std::unique_lock<std::mutex> Session::hold() {
  std::unique_lock<std::mutex> lock(running_, std::try_to_lock);
  if (!lock) {
    const py::gil_scoped_release released;
    lock.lock();
  }
  return lock;
}

void Session::run(const std::function<void()>& work, std::chrono::milliseconds timeout) {
  Watch watch(timeout, true);
  {
    const py::gil_scoped_release released;
    const std::lock_guard<std::mutex> one_at_a_time(running_);
    epdeither::Board& board = epdeither::Board::instance();
    {
      const Watching watching(watch);
      work();
    }
    if (board.stopped()) {
      board.resume();
      make_safe();
    }
    std::fflush(stdout);  // the driver's lines before anything Python prints
  }
  if (watch.raised()) {
    py::error_already_set raised = std::move(*watch.raised());
    throw raised;
  }
  if (watch.timed_out()) {
    throw WaitTimedOut("the panel was still busy after " + seconds_text(timeout) +
                       " s; check the BUSY wiring (pin " + std::to_string(PIN_BUSY) +
                       ") and the panel's power");
  }
}

// The full initialisation starts with a reset pulse, which ends a refresh under way, and
// leaves the controller ready for deep sleep. A panel whose busy line does not fall even so
// is held in reset, where it does nothing until the next initialisation.
void Session::make_safe() {
  Watch bounded(std::chrono::duration_cast<std::chrono::milliseconds>(kSafeWait), false);
  epdeither::Board& board = epdeither::Board::instance();
  {
    const Watching watching(bounded);
    EPD_HW_Init();
  }
  if (board.stopped()) {
    board.resume();
    digitalWrite(PIN_RST, 0);
    return;
  }
  EPD_DeepSleep();
}

void Session::check_failures() {
  if (!linux_ || linux_->diagnostics().failures() == failures_told_) {
    return;
  }
  failures_told_ = linux_->diagnostics().failures();
  throw BoardFailure(linux_->diagnostics().last_failure());
}

}  // namespace epdpy

/*
 * Wraps each job for the driver in a session run and keeps two records in step with it: the
 * driver's own knowledge of what the panel shows, and the state file. Before a job that draws,
 * run() marks the file as unknown; afterwards keep_state(true) writes what the driver knows by
 * then, so that a job cut short is not taken for a finished one. The methods frame and reports
 * only read the emulated panel, under the session's lock.
 */
#include "python/native/panel.h"

#include <cstdio>
#include <cstring>
#include <utility>

#include "board/board.h"
#include "epd/2in13_epd.h"
#include "epd/shown_file.h"
#include "sim/panel.h"
#include "tools/show/panel.h"

namespace epdpy {
namespace {

epdimg::Planes white_planes() {
  epdimg::Planes planes;
  planes.black.fill(0xFF);
  planes.red.fill(0xFF);
  return planes;
}

bool sent(const EPD_Update_Report& report) {
  return report.refresh == EPD_REFRESH_PARTIAL || report.refresh == EPD_REFRESH_FULL;
}

}  // namespace

Panel::Panel(BoardKind kind, std::chrono::milliseconds timeout, std::string state_file)
    : session_(kind), state_file_(std::move(state_file)) {
  int setup = 0;
  session_.run(
      [&] {
        setup = epdshow::board_setup();
        if (setup >= 0) {
          EPD_GPIO_Init();
        }
      },
      timeout);
  // The Linux backend's own account of a failure comes first; the bare set-up result is told only
  // when there is none.
  session_.check_failures();
  if (setup < 0) {
    throw BoardFailure(kind == BoardKind::kSim
                           ? "epd-sim: the emulated board's set-up failed, as EPD_SIM_FAULT=setup "
                             "asks; unset EPD_SIM_FAULT to have it work"
                           : "epd-linux: the board set-up failed (wiringPiSetup returned " +
                                 std::to_string(setup) + ")");
  }
  if (state_file_.empty()) {
    // The driver's knowledge belongs to the process, so without a state file a zeroed record
    // clears what an earlier Panel may have left.
    const EPD_Shown nothing_known{};
    EPD_Shown_Import(&nothing_known);
    return;
  }
  char problem[200] = "";
  const int loaded = EPD_Shown_Load(state_file_.c_str(), problem, sizeof problem);
  if (loaded == EPD_SHOWN_FILE_NOT_KEPT) {
    throw BoardFailure("cannot keep the state in " + state_file_ + ": " + problem);
  }
  if (loaded == EPD_SHOWN_FILE_REFUSED) {
    note_ =
        "the state " + state_file_ + " is refused (" + problem + "); the panel gets a full refresh";
  }
}

void Panel::run(const std::function<void()>& work, std::chrono::milliseconds timeout) {
  keep_state(false);
  try {
    session_.run(work, timeout);
    // Inside the try, so that a failure the backend only recorded also makes the driver forget.
    session_.check_failures();
  } catch (...) {
    EPD_Shown_Forget();  // a run cut short leaves the panel showing what nobody knows
    throw;
  }
}

void Panel::show(const epdimg::Planes& planes, bool fast, std::chrono::milliseconds timeout) {
  EPD_Shown_Forget();  // until the picture is in
  run([&] { epdshow::put_planes(planes, fast); }, timeout);
  // After a fast refresh the policy is left knowing nothing, and keep_state below records just
  // that.
  if (!fast) {
    shown_by_base_map(planes);
  }
  keep_state(true);
}

void Panel::show_window(const epdshow::PanelWindow& window, std::chrono::milliseconds timeout) {
  EPD_Shown_Forget();
  run([&] { epdshow::put_window(window); }, timeout);
  keep_state(true);
}

EPD_Update_Report Panel::update(const epdimg::Planes& planes, const EPD_Policy& policy,
                                std::chrono::milliseconds timeout) {
  EPD_Update_Report report{};
  // No EPD_Shown_Forget here, unlike in show: the driver compares the planes with what it knows,
  // and forgetting first would make each update a full refresh.
  run(
      [&] {
        EPD_Display_Changes(planes.black.data(), planes.red.data(), &policy, &report);
        if (sent(report)) {
          EPD_DeepSleep();
        }
      },
      timeout);
  keep_state(true);
  return report;
}

void Panel::clear(std::chrono::milliseconds timeout) {
  show(white_planes(), false, timeout);
}

// The base-map refresh is the policy's own full refresh: the policy counts it as one.
void Panel::shown_by_base_map(const epdimg::Planes& planes) {
  // Exported first and imported again at the end, so that a field not set here keeps its value.
  EPD_Shown shown;
  EPD_Shown_Export(&shown);
  std::memcpy(shown.black, planes.black.data(), sizeof shown.black);
  std::memcpy(shown.red, planes.red.data(), sizeof shown.red);
  shown.known = 1;
  shown.partial_count = 0;
  shown.full_ms = shown.shown_ms = board_time_ms();
  EPD_Shown_Import(&shown);
}

// Writes what the policy knows into the state file, or, before a run, that nothing is known.
void Panel::keep_state(bool known) {
  if (state_file_.empty()) {
    return;
  }
  EPD_Shown shown;
  EPD_Shown_Export(&shown);
  // The flag can only be lowered here: keep_state(true) after a forgotten picture still writes 0.
  shown.known = known ? shown.known : 0;
  char problem[200] = "";
  if (EPD_Shown_Write(state_file_.c_str(), &shown, problem, sizeof problem) != 0 && known) {
    note_ = "the state could not be written to " + state_file_ + ": " + problem +
            "; the next update makes a full refresh";
  }
}

std::string Panel::take_note() {
  return std::exchange(note_, {});
}

std::optional<std::string> Panel::frame() {
  // The lock is held until the copy below is made, so a run in another thread cannot change the
  // picture half way.
  const auto held = session_.hold();
  const epdsim::Panel* panel = session_.emulated_panel();
  if (!panel) {
    return std::nullopt;
  }
  const epdsim::Picture& shown = panel->shown();
  return std::string(reinterpret_cast<const char*>(shown.pixels()),
                     static_cast<std::size_t>(epdsim::kViewWidth) * epdsim::kViewHeight);
}

std::optional<std::string> Panel::reports() {
  const auto held = session_.hold();
  const epdsim::Panel* panel = session_.emulated_panel();
  if (!panel) {
    return std::nullopt;
  }
  std::string text;
  char time[32];
  for (const epdsim::Report& report : panel->reports()) {
    // A time of 1500000000 ns comes out as "at 1.500000 s: ".
    std::snprintf(time, sizeof time, "at %.6f s: ", static_cast<double>(report.time_ns) / 1e9);
    text += time + epdsim::describe(report) + "\n";
  }
  return text;
}

}  // namespace epdpy

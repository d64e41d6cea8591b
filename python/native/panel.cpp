#include "python/native/panel.h"

#include <cstdio>
#include <cstring>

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
  session_.check_failures();
  if (setup < 0) {
    throw BoardFailure(kind == BoardKind::kSim
                           ? "epd-sim: the emulated board's set-up failed, as EPD_SIM_FAULT=setup "
                             "asks; unset EPD_SIM_FAULT to have it work"
                           : "epd-linux: the board set-up failed (wiringPiSetup returned " +
                                 std::to_string(setup) + ")");
  }
  EPD_Shown shown{};  // nothing known, unless the state file says more
  if (!state_file_.empty()) {
    char problem[200] = "";
    if (EPD_Shown_Read(state_file_.c_str(), &shown, problem, sizeof problem) ==
        EPD_SHOWN_FILE_REFUSED) {
      throw epdimg::ImageError(state_file_ + ": " + problem);
    }
  }
  EPD_Shown_Import(&shown);
}

void Panel::run(const std::function<void()>& work, std::chrono::milliseconds timeout) {
  session_.run(work, timeout);
  session_.check_failures();
}

void Panel::show(const epdimg::Planes& planes, bool fast, std::chrono::milliseconds timeout) {
  shown_otherwise();  // until the picture is in
  run([&] { epdshow::put_planes(planes, fast); }, timeout);
  if (!fast && !session_.made_safe()) {
    shown_by_base_map(planes);
  }
  keep_state();
}

void Panel::show_window(const epdshow::PanelWindow& window, std::chrono::milliseconds timeout) {
  shown_otherwise();
  run([&] { epdshow::put_window(window); }, timeout);
  keep_state();
}

EPD_Update_Report Panel::update(const epdimg::Planes& planes, const EPD_Policy& policy,
                                std::chrono::milliseconds timeout) {
  EPD_Update_Report report{};
  run(
      [&] {
        EPD_Display_Changes(planes.black.data(), planes.red.data(), &policy, &report);
        if (sent(report)) {
          EPD_DeepSleep();
        }
      },
      timeout);
  if (session_.made_safe()) {
    shown_otherwise();
  }
  keep_state();
  return report;
}

void Panel::clear(std::chrono::milliseconds timeout) {
  show(white_planes(), false, timeout);
}

// The base-map refresh is the policy's own full refresh: the policy counts it as one.
void Panel::shown_by_base_map(const epdimg::Planes& planes) {
  EPD_Shown shown;
  EPD_Shown_Export(&shown);
  std::memcpy(shown.black, planes.black.data(), sizeof shown.black);
  std::memcpy(shown.red, planes.red.data(), sizeof shown.red);
  shown.known = 1;
  shown.partial_count = 0;
  shown.full_ms = shown.shown_ms = board_time_ms();
  EPD_Shown_Import(&shown);
}

void Panel::shown_otherwise() {
  EPD_Shown_Forget();
}

void Panel::keep_state() {
  if (state_file_.empty()) {
    return;
  }
  EPD_Shown shown;
  EPD_Shown_Export(&shown);
  char problem[200] = "";
  if (EPD_Shown_Write(state_file_.c_str(), &shown, problem, sizeof problem) != 0) {
    throw BoardFailure(state_file_ + ": " + problem);
  }
}

std::optional<std::string> Panel::frame() {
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
    std::snprintf(time, sizeof time, "at %.6f s: ", static_cast<double>(report.time_ns) / 1e9);
    text += time + epdsim::describe(report) + "\n";
  }
  return text;
}

}  // namespace epdpy

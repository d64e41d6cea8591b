#include "python/native/panel.h"

#include <cstdio>

#include "board/board.h"
#include "epd/2in13_epd.h"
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

}  // namespace

Panel::Panel(BoardKind kind, std::chrono::milliseconds timeout) : session_(kind) {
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
}

void Panel::run(const std::function<void()>& work, std::chrono::milliseconds timeout) {
  session_.run(work, timeout);
  session_.check_failures();
}

void Panel::show(const epdimg::Planes& planes, bool fast, std::chrono::milliseconds timeout) {
  run([&] { epdshow::put_planes(planes, fast); }, timeout);
}

void Panel::show_window(const epdshow::PanelWindow& window, std::chrono::milliseconds timeout) {
  run([&] { epdshow::put_window(window); }, timeout);
}

void Panel::clear(std::chrono::milliseconds timeout) {
  show(white_planes(), false, timeout);
}

void Panel::sleep(std::chrono::milliseconds timeout) {
  if (!asleep_) {
    run([] { EPD_DeepSleep(); }, timeout);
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

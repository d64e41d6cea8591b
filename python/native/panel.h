// The panel as a script drives it: set up when opened, then whole pictures, windows, the
// white screen and sleep, each a run of the driver on the session's board, and, on the
// emulated board, what the panel shows and what it reported.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "python/native/session.h"
#include "tools/image/image.h"
#include "tools/show/show.h"

namespace epdpy {

class Panel {
 public:
  // Opens the board and sets it up; throws BoardFailure when the set-up fails.
  Panel(BoardKind kind, std::chrono::milliseconds timeout);

  BoardKind board() const { return session_.kind(); }

  // A whole picture, with the base-map refresh (or the fast one), then deep sleep.
  void show(const epdimg::Planes& planes, bool fast, std::chrono::milliseconds timeout);
  // A window onto what the panel shows, synced, then deep sleep.
  void show_window(const epdshow::PanelWindow& window, std::chrono::milliseconds timeout);
  // White, with the base-map refresh, so that windows can follow.
  void clear(std::chrono::milliseconds timeout);
  // Deep sleep, unless the panel sleeps already.
  void sleep(std::chrono::milliseconds timeout);

  // What the emulated panel shows, as ink indices (pictures.h); nothing on the Linux board.
  std::optional<std::string> frame();
  // The emulated panel's reports so far, one line each; nothing on the Linux board.
  std::optional<std::string> reports();

 private:
  void run(const std::function<void()>& work, std::chrono::milliseconds timeout);

  Session session_;
  bool asleep_ = true;  // or in a state unknown, as before the first picture
};

}  // namespace epdpy

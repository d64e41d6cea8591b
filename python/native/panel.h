// The panel as a script drives it: set up when opened, then whole pictures, windows, updates
// by the refresh policy and the white screen, each a run of the driver on the session's
// board that leaves the panel in deep sleep; and, on the emulated board, what the panel
// shows and what it reported.
//
// The refresh policy keeps what the panel shows. A whole picture shown with the base map
// (show, clear) is what a full refresh of the policy leaves, so updates can follow it with
// partial refreshes; after anything else the next update is a full refresh. With a state
// file, what the policy knows goes from one Panel, and one process, to the next.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "epd/refresh_policy.h"
#include "python/native/session.h"
#include "tools/image/image.h"
#include "tools/show/show.h"

namespace epdpy {

class Panel {
 public:
  // Opens the board and sets it up, and takes what the state file says, when there is one.
  // Throws BoardFailure when the set-up fails or the state file cannot be written.
  Panel(BoardKind kind, std::chrono::milliseconds timeout, std::string state_file);

  BoardKind board() const { return session_.kind(); }

  // A whole picture, with the base-map refresh (or the fast one), then deep sleep.
  void show(const epdimg::Planes& planes, bool fast, std::chrono::milliseconds timeout);
  // A window onto what the panel shows, synced, then deep sleep.
  void show_window(const epdshow::PanelWindow& window, std::chrono::milliseconds timeout);
  // The picture by the policy, then deep sleep if anything was sent.
  EPD_Update_Report update(const epdimg::Planes& planes, const EPD_Policy& policy,
                           std::chrono::milliseconds timeout);
  // White, with the base-map refresh, so that windows and updates can follow.
  void clear(std::chrono::milliseconds timeout);

  // What was said of the state file since the last call (refused, or not written), for a
  // warning; empty when nothing was.
  std::string take_note();

  // What the emulated panel shows, as ink indices (pictures.h); nothing on the Linux board.
  std::optional<std::string> frame();
  // The emulated panel's reports so far, one line each; nothing on the Linux board.
  std::optional<std::string> reports();

 private:
  // A run that changes what the panel shows: the state file says nothing is known while it
  // runs, so that a script that ends half way leaves a full refresh to the next.
  void run(const std::function<void()>& work, std::chrono::milliseconds timeout);
  // What the policy is to know after a picture went in some other way.
  void shown_by_base_map(const epdimg::Planes& planes);
  void keep_state(bool known);

  Session session_;
  std::string state_file_;
  std::string note_;
};

}  // namespace epdpy

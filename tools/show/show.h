// epd-show: puts a picture on the panel, whole or as a partial window, and the panel to
// sleep. Callable in-process, so that a test can lay a base map and then refresh a window
// onto it on one emulated panel.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "epd/refresh_policy.h"
#include "tools/image/args.h"
#include "tools/image/image.h"

namespace epdshow {

// Exit statuses.
inline constexpr int kShown = 0;
inline constexpr int kBadRequest = 1;    // an option, the picture or the window
inline constexpr int kSetupFailed = 2;   // the board library's set-up
inline constexpr int kStateNotKept = 4;  // --update's state file could not be written
inline constexpr int kTimedOut = 124;    // the panel stayed busy: as timeout(1) ends

inline constexpr std::chrono::seconds kDefaultTimeout{60};

// Where a window goes, in the landscape view: pixel (x, y) is its top-left corner.
struct WindowPlace {
  int x = 0;
  int y = 0;
};

struct Options {
  bool help = false;
  std::string picture;
  epdimg::FramingOptions framing;
  epdimg::Dither dither = epdimg::Dither::kNone;
  bool fast = false;
  std::optional<WindowPlace> window;
  std::chrono::milliseconds timeout = kDefaultTimeout;
  bool update = false;  // through the refresh policy
  std::string state;    // where --update keeps what the panel shows; empty: the default
  EPD_Policy policy = EPD_POLICY_DEFAULTS;
  std::string update_option;  // the first option that goes with --update alone, if any
};

// Reads the arguments (without the program name); throws epdimg::ImageError.
Options parse(const std::vector<std::string>& args);
// The --help text.
std::string usage();

// A window as the driver takes it: its first pixel column on the panel's 122-pixel axis
// (whole bytes), its first row on the 250-row axis, its size, and its picture bytes.
struct PanelWindow {
  std::uint32_t x_start = 0;
  std::uint32_t y_start = 0;
  std::uint32_t rows = 0;
  std::uint32_t columns = 0;
  std::vector<std::uint8_t> bytes;
};

// The landscape edges a window's top and bottom may lie on: 0, then every byte boundary of
// the panel's 122-pixel axis as full pictures lie on it (2, 10, ... 122).
std::vector<int> window_edges();
// The same as text: "0, 2, 10, ... 122".
std::string window_edge_list();
// Places a picture of the window's inks at `place`; throws epdimg::ImageError for a window
// that leaves the panel or does not lie on its byte boundaries.
PanelWindow panel_window(const epdimg::InkImage& inks, WindowPlace place);

// The whole command: usage on `out`, faults and warnings as one line each on `err`; returns
// the exit status. A panel that stays busy past the timeout ends the process (kTimedOut).
int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace epdshow

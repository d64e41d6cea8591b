// The epd-show run: the picture first, so that a fault in it reaches nothing; then the
// panel, under the watchdog.
#include <ostream>
#include <utility>

#include "files/path_clash.h"
#include "files/printable.h"
#include "tools/show/panel.h"
#include "tools/show/show.h"
#include "tools/show/update.h"
#include "tools/show/watchdog.h"

namespace epdshow {
namespace {

using epdimg::ImageError;

std::string timeout_hint(std::chrono::milliseconds timeout) {
  const double seconds = static_cast<double>(timeout.count()) / 1000;
  std::string text = std::to_string(seconds);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.ends_with('.')) {
    text.pop_back();
  }
  return "epd-show: the panel was still busy after " + text +
         " s; check the wiring of " EPD_BUSY_LINE_NAME " and the panel's power\n";
}

// What goes to the panel, made from the picture before the board is touched.
struct Request {
  std::optional<epdimg::Planes> planes;
  std::optional<PanelWindow> window;
  std::string warning;
};

// A window, turned as asked, is no larger than the panel: refused from its header before it
// is decoded.
epdimg::LinearImage read_window(const Options& options) {
  const int rotate = options.framing.framing.rotate;
  const auto check = [rotate](int width, int height) {
    if (rotate % 180 != 0) {
      std::swap(width, height);
    }
    if (width > epdimg::kLandscapeWidth || height > epdimg::kLandscapeHeight) {
      throw ImageError("picture is " + std::to_string(width) + " x " + std::to_string(height) +
                       epdimg::panel_text("; a window fits within the panel's {landscape}"));
    }
  };
  return epdimg::turned(epdimg::read_picture(options.picture, check), rotate);
}

Request prepare(const Options& options) {
  try {
    Request request;
    if (options.window) {
      const epdimg::LinearImage picture = read_window(options);
      const epdimg::InkImage inks = epdimg::map_inks(picture, options.dither);
      request.warning = epdimg::single_ink_warning(picture, inks, options.dither);
      request.window = panel_window(inks, *options.window);
    } else {
      const epdimg::PanelPicture picture =
          epdimg::read_panel_picture(options.picture, options.framing.framing);
      const epdimg::InkImage inks = epdimg::panel_inks(picture, options.dither);
      request.warning = epdimg::single_ink_warning(picture.one_colour, inks, options.dither);
      request.planes = epdimg::to_planes(inks);
    }
    return request;
  } catch (const ImageError& e) {
    throw ImageError(options.picture + ": " + e.what());
  }
}

// The picture and the state file, kept for the emulated board to compare its outputs with;
// the sentence naming the two as one file, or "".
std::string own_paths_clash(const Options& options, const std::string& state) {
  epdfile::RunPaths& paths = epdfile::program_paths();
  paths.add("the picture " + epdfile::printable(options.picture), options.picture,
            epdfile::PathUse::kRead);
  if (state.empty()) {
    return "";
  }
  const std::string name = "--state " + epdfile::printable(state);
  const epdfile::Clash clash = paths.add(name, state, epdfile::PathUse::kReadWrite);
  return clash ? clash.sentence(name) : "";
}

}  // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  Options options;
  Request request;
  std::string state;  // --update's
  try {
    options = parse(args);
    if (options.help) {
      out << usage();
      return kShown;
    }
    if (options.update) {
      state = options.state.empty() ? default_state_path() : options.state;
    }
    if (const std::string clash = own_paths_clash(options, state); !clash.empty()) {
      err << "epd-show: " << clash << "\n";
      return kBadRequest;
    }
    request = prepare(options);
  } catch (const std::exception& e) {
    err << "epd-show: " << e.what() << "\n";
    return kBadRequest;
  }
  if (!request.warning.empty()) {
    err << "epd-show: warning: " << options.picture << ": " << request.warning << "\n";
  }
  err.flush();

  const Watchdog watchdog(options.timeout, timeout_hint(options.timeout), kTimedOut);
  const int setup = board_setup();
  if (setup < 0) {
    err << "epd-show: the board set-up failed (wiringPiSetup returned " << setup
        << "); nothing was sent to the panel\n";
    return kSetupFailed;
  }
  if (options.update) {
    return show_update(*request.planes, options.policy, state, out, err);
  }
  if (request.window) {
    show_window(*request.window);
  } else {
    show_planes(*request.planes, options.fast);
  }
  return kShown;
}

}  // namespace epdshow

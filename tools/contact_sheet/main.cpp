// epd-contact-sheet OUTPUT.png: runs the demo on the emulated panel and draws every frame it
// leaves, captioned, on one picture: the README's picture of what the demo shows.
#include <cstdio>
#include <string>

#include "demo/demo.h"
#include "files/output_file.h"
#include "png/png_writer.h"
#include "sim/board.h"
#include "sim/panel.h"
#include "tools/contact_sheet/sheet.h"

namespace {

constexpr int kColumns = 3;

// Frames have to be asked for in the settings before the demo runs, so the reset comes first. The
// list is returned by value and so belongs to the caller.
std::vector<epdsim::Frame> demo_frames() {
  epdsim::BoardSettings settings;
  settings.keep_frames = true;
  epdsim::Board::instance().reset(settings);
  demo_main();
  std::fflush(stdout);
  return epdsim::Board::instance().panel()->frames();
}

}  // namespace

constexpr const char* kUsage =
    "usage: epd-contact-sheet OUTPUT.png\n"
    "Runs the demo on the emulated panel and draws its frames on one picture.\n";

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 2 && (first == "--help" || first == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // The count is tested first, so an option is only looked for in a lone argument. An empty
  // argument passes as a path, since first[0] is then the terminating null character.
  if (argc != 2 || first[0] == '-') {
    std::fprintf(
        stderr, "epd-contact-sheet: %s (see --help)\n",
        argc != 2 ? "one output picture is needed" : ("unknown option '" + first + "'").c_str());
    return 2;
  }
  const epdsheet::Sheet sheet = epdsheet::contact_sheet(demo_frames(), kColumns, Font12);
  // The sheet holds its own pixels by now, so the board can be reset before they are encoded.
  epdsim::Board::instance().reset({});
  const std::vector<std::uint8_t> png =
      epdpng::encode({sheet.width, sheet.height, epdpng::Channels::kRgb, sheet.rgb.data()});
  // An empty string means the file was written; otherwise it carries the reason.
  const std::string error = epdfile::write_whole_file(argv[1], png.data(), png.size());
  if (!error.empty()) {
    std::fprintf(stderr, "epd-contact-sheet: %s: %s\n", argv[1], error.c_str());
    return 1;
  }
  return 0;
}

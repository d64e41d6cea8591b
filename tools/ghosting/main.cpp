// epd-ghosting: draws the pictures of the README's section on ghosts from real runs of the
// demo's clock on the emulated panel whose controller keeps the red memory: the clock as the
// demo sends it, and the same clock values sent as synced windows.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "demo/clock.h"
#include "demo/demo.h"
#include "demo/pictures/pictures.h"
#include "epd/2in13_epd.h"
#include "files/output_file.h"
#include "png/png_writer.h"
#include "sim/panel.h"

namespace {

constexpr int kScale = 2;  // the README shows the frames enlarged

// The demo's counter stage, 00:00 to 00:10, with synced windows. The demo's windows start
// one row above their y_start, so the synced windows start at y_start - 1 to cover the
// same rows.
void synced_counter() {
  EPD_HW_Init();
  EPD_SetRAMValue_BaseMap(gImage_basemap0, gImage_basemap1);
  for (std::uint8_t value = 0; value <= 10; ++value) {
    EPD_Window windows[DEMO_CLOCK_WINDOWS];
    demo_clock_windows(0, 0, value / 10, value % 10, windows);
    for (EPD_Window& w : windows) {
      w.y_start -= 1;
    }
    EPD_Dis_Part_Synced(windows, DEMO_CLOCK_WINDOWS, DEMO_CLOCK_GLYPH_ROWS,
                        DEMO_CLOCK_GLYPH_COLUMNS);
  }
}

// The last frame of `run` on a panel that keeps its red memory.
epdsim::Picture last_frame(void (*run)()) {
  epdsim::BoardSettings settings;
  settings.keep_frames = true;
  settings.partial = epdsim::PartialModel::kKeep;
  epdsim::Board::instance().reset(settings);
  std::fflush(stdout);
  run();
  return epdsim::Board::instance().panel()->frames().back().picture;
}

bool write(const std::filesystem::path& path, const epdsim::Picture& picture) {
  const int width = epdsim::kViewWidth * kScale;
  const int height = epdsim::kViewHeight * kScale;
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const epdsim::Rgb c = epdsim::rgb(picture.at(x / kScale, y / kScale));
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  }
  const std::vector<std::uint8_t> png =
      epdpng::encode({width, height, epdpng::Channels::kRgb, rgb.data()});
  const std::string error = epdfile::write_whole_file(path.string(), png.data(), png.size());
  if (!error.empty()) {
    std::fprintf(stderr, "epd-ghosting: %s: %s\n", path.c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '-') {
    std::fprintf(stderr,
                 "usage: epd-ghosting OUTDIR\n"
                 "Writes ghosting-kept.png and ghosting-synced.png into OUTDIR.\n");
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const bool kept = write(out / "ghosting-kept.png", last_frame(demo_counter_stage));
  const bool synced = write(out / "ghosting-synced.png", last_frame(synced_counter));
  epdsim::Board::instance().reset({});
  return kept && synced ? 0 : 1;
}

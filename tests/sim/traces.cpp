/*
 * Records runs of the driver and of the demo as trace files, using the shared board instance. Each
 * run resets that instance with its trace path before the first driver call. The clock run leaves
 * its board in place, while the demo run ends by resetting it to default settings.
 */
#include "tests/sim/traces.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>

#include "bench/support/quiet_stdout.h"
#include "demo/demo.h"
#include "epd/2in13_epd.h"
#include "sim/board.h"

namespace epdtest {

void traced_clock_run(const std::filesystem::path& trace, int refreshes) {
  epdsim::BoardSettings settings;
  settings.trace_path = trace.string();
  settings.keep_frames = true;
  epdsim::Board::instance().reset(settings);
  const epdbench::QuietStdout quiet;
  EPD_GPIO_Init();
  std::array<std::uint8_t, 4000> black, red;
  black.fill(0xFF);
  red.fill(0xFF);
  black[1000] = 0x00;
  red[2000] = 0x0F;
  EPD_HW_Init();
  EPD_SetRAMValue_BaseMap(black.data(), red.data());
  std::array<std::uint8_t, 256> glyph;
  for (int i = 0; i < refreshes; ++i) {
    // The fill changes with each step, 0, 37, 74 and so on, and wraps at a byte: step 7 gives 259,
    // stored as 3.
    glyph.fill(static_cast<std::uint8_t>(i * 37));
    EPD_Dis_Part_myself(40, 188, glyph.data(), 40, 156, glyph.data(), 40, 114, glyph.data(), 40, 74,
                        glyph.data(), 40, 42, glyph.data(), 32, 64);
  }
  EPD_DeepSleep();
}

void traced_demo_run(const std::filesystem::path& trace) {
  epdsim::BoardSettings settings;
  settings.trace_path = trace.string();
  epdsim::Board::instance().reset(settings);
  {
    // The inner block ends this object's life before the board is reset.
    const epdbench::QuietStdout quiet;
    demo_main();
  }
  epdsim::Board::instance().reset({});
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace epdtest

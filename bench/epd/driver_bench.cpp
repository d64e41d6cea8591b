// The driver's cost on the host: one full frame into the emulated board, and one unit of
// the counted pause (which must really run its 12000 passes in an optimised build).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "epd/2in13_epd.h"
#include "sim/board.h"

namespace {

// The emulated panel on the lines, as in a demo run; no trace, no event log, no frames.
void BM_DisplayFullFrame(benchmark::State& state) {
  epdsim::Board::instance().reset({});
  EPD_HW_Init_GUI();
  std::array<std::uint8_t, EPD_PLANE_BYTES> black;
  std::array<std::uint8_t, EPD_PLANE_BYTES> red;
  black.fill(0xA5);
  red.fill(0x5A);
  for (auto _ : state) {
    EPD_Display(black.data(), red.data());
  }
  state.counters["ns_per_byte"] =
      benchmark::Counter(8003.0 * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DisplayFullFrame)->Unit(benchmark::kMicrosecond);

void BM_CountedPauseUnit(benchmark::State& state) {
  for (auto _ : state) {
    delay_xms(1);
  }
}
BENCHMARK(BM_CountedPauseUnit)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

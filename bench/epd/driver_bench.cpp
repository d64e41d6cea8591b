// The driver's cost on the host: one full frame into the emulated board, and one unit of
// the counted pause (which must really run its 12000 passes in an optimised build).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>

#include "bench/support/targets.h"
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
  constexpr double kBytes = 2 * EPD_PLANE_BYTES + 3;  // two memories, their commands, trigger
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    EPD_Display(black.data(), red.data());
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A frame within 0.4 ms: 50 ns a framed byte.
  epdbench::figure(state, "a framed byte into the emulated board",
                   seconds * 1e9 / (kBytes * static_cast<double>(state.iterations())), "ns", 50,
                   epdbench::Better::kLower);
}
BENCHMARK(BM_DisplayFullFrame)->Unit(benchmark::kMicrosecond);

void BM_CountedPauseUnit(benchmark::State& state) {
  for (auto _ : state) {
    delay_xms(1);
  }
}
BENCHMARK(BM_CountedPauseUnit)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return epdbench::run(argc, argv);
}

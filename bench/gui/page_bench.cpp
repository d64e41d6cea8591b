// The whole drawing page of the demo: clear, shapes and the four strings.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "bench/support/targets.h"
#include "demo/page.h"
#include "gui/epd_gui.h"

namespace {

void BM_Page(benchmark::State& state) {
  std::memset(&Image, 0, sizeof Image);
  Image_Init(BWimage, EPD_WIDTH, EPD_HEIGHT, 270, 255);
  Image_Init(RWimage, EPD_WIDTH, EPD_HEIGHT, 270, 255);
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    demo_draw_page();
    benchmark::ClobberMemory();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  epdbench::figure(state, "the drawing page, drawn whole",
                   seconds * 1e6 / static_cast<double>(state.iterations()), "us", 15,
                   epdbench::Better::kLower);
}
// The best of several runs: a page takes microseconds, and a busy spell of the machine
// takes more.
BENCHMARK(BM_Page)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  return epdbench::run(argc, argv);
}

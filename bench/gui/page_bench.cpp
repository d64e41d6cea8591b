// The whole drawing page of the demo: clear, shapes and the four strings.
#include <benchmark/benchmark.h>

#include <cstring>

#include "bench/gui/page.h"
#include "gui/epd_gui.h"

namespace {

void BM_Page(benchmark::State& state) {
  std::memset(&Image, 0, sizeof Image);
  Image_Init(BWimage, 122, 250, 270, 255);
  Image_Init(RWimage, 122, 250, 270, 255);
  for (auto _ : state) {
    bench_gui::DrawPage();
    benchmark::ClobberMemory();
  }
#ifdef EPD_GUI_BENCH_STANDIN_FONTS
  state.SetLabel("stand-in fonts");
#endif
}
BENCHMARK(BM_Page);

}  // namespace

// The whole drawing page of the demo: clear, shapes and the four strings.
#include <benchmark/benchmark.h>

#include <cstring>

#include "demo/page.h"
#include "gui/epd_gui.h"

namespace {

void BM_Page(benchmark::State& state) {
  std::memset(&Image, 0, sizeof Image);
  Image_Init(BWimage, EPD_WIDTH, EPD_HEIGHT, 270, 255);
  Image_Init(RWimage, EPD_WIDTH, EPD_HEIGHT, 270, 255);
  for (auto _ : state) {
    demo_draw_page();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Page);

}  // namespace

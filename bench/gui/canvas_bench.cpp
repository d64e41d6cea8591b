// Pixel throughput of the canvas and the cost of the drawing page's shapes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "bench/support/targets.h"
#include "demo/page.h"
#include "gui/epd_gui.h"

namespace {

constexpr int kPixels = EPD_WIDTH * EPD_HEIGHT;

void SetUpDemoCanvas() {
  std::memset(&Image, 0, sizeof Image);
  Image_Init(BWimage, EPD_WIDTH, EPD_HEIGHT, 270, 255);
  Image_Init(RWimage, EPD_WIDTH, EPD_HEIGHT, 270, 255);
  Gui_Clear(255);
}

// The whole landscape canvas, one colour per run so that both planes are written: 3 ns a
// pixel at most.
void BM_ClearWindowsWholeCanvas(benchmark::State& state) {
  SetUpDemoCanvas();
  const uint16_t colour = static_cast<uint16_t>(state.range(0));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Gui_ClearWindows(0, 0, EPD_LANDSCAPE_WIDTH, EPD_LANDSCAPE_HEIGHT, colour);
    benchmark::DoNotOptimize(BWimage);
    benchmark::DoNotOptimize(RWimage);
    benchmark::ClobberMemory();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const char* name = colour == GUI_BLACK ? "Gui_ClearWindows a pixel, black"
                     : colour == GUI_RED ? "Gui_ClearWindows a pixel, red"
                                         : "Gui_ClearWindows a pixel, white";
  epdbench::figure(state, name, seconds * 1e9 / (kPixels * static_cast<double>(state.iterations())),
                   "ns", 3, epdbench::Better::kLower);
}
BENCHMARK(BM_ClearWindowsWholeCanvas)->Arg(0)->Arg(255)->Arg(1);

void BM_Clear(benchmark::State& state) {
  SetUpDemoCanvas();
  for (auto _ : state) {
    Gui_Clear(255);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Clear);

// The page's clear and its shapes, without the strings.
void BM_PageShapes(benchmark::State& state) {
  SetUpDemoCanvas();
  for (auto _ : state) {
    demo_draw_page_shapes();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PageShapes);

}  // namespace

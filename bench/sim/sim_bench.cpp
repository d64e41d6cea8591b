// The emulator's costs: decoding a full frame of memory bytes, and a whole demo run with
// frames, log and waveform off compared with the counted pauses that the run spends.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "bench/support/quiet_stdout.h"
#include "bench/support/targets.h"
#include "demo/demo.h"
#include "epd/2in13_epd.h"
#include "panel/facts.h"
#include "sim/board.h"
#include "sim/panel.h"

namespace {

epdsim::BoardSettings quiet() {
  epdsim::BoardSettings s;  // panel on; no log, waveform, frames, trace or event log
  return s;
}

using epdbench::QuietStdout;

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The emulated panel's decoder alone: 4000 memory bytes straight into it.
void BM_DecodeFramePanelOnly(benchmark::State& state) {
  epdsim::Board board(quiet());
  epdsim::Panel& panel = *board.panel();
  panel.line_written(PIN_CS, 0, 0);
  panel.line_written(PIN_DC, 0, 0);
  panel.spi_byte(EPD_CMD_WRITE_BLACK, 0);
  panel.line_written(PIN_DC, 1, 0);
  std::uint8_t value = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (unsigned i = 0; i < EPD_PLANE_BYTES; ++i) {
      panel.spi_byte(value++, 1);
    }
  }
  epdbench::figure(
      state, "decoding a memory byte in the emulated panel",
      seconds_since(start) * 1e9 / (static_cast<double>(state.iterations()) * EPD_PLANE_BYTES),
      "ns", 20, epdbench::Better::kLower);
  benchmark::DoNotOptimize(panel.black_memory());
}
BENCHMARK(BM_DecodeFramePanelOnly)->Unit(benchmark::kMicrosecond);

// A full frame as the driver sends it: each byte framed by four line writes and one SPI
// transfer through the board library's calls, the board and the panel.
void BM_DecodeFrameThroughDriver(benchmark::State& state) {
  epdsim::Board::instance().reset(quiet());
  {
    QuietStdout quiet_stdout;
    EPD_GPIO_Init();
  }
  std::uint8_t value = 0;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    Epaper_Write_Command(EPD_CMD_WRITE_BLACK);
    for (unsigned i = 0; i < EPD_PLANE_BYTES; ++i) {
      Epaper_Write_Data(value++);
    }
  }
  epdbench::note(
      state, "a memory byte through the driver and the emulated board",
      seconds_since(start) * 1e9 / (static_cast<double>(state.iterations()) * EPD_PLANE_BYTES),
      "ns");
  if (!epdsim::Board::instance().panel()->reports().empty()) {
    state.SkipWithError("the panel reported a fault");
  }
}
BENCHMARK(BM_DecodeFrameThroughDriver)->Unit(benchmark::kMicrosecond);

std::uint64_t counted_pause_units() {
  epdsim::BoardSettings settings = quiet();
  settings.record_events = true;
  epdsim::Board::instance().reset(settings);
  {
    QuietStdout quiet_stdout;
    demo_main();
  }
  std::uint64_t units = 0;
  for (const epdsim::Event& e : epdsim::Board::instance().events()) {
    if (e.call == epdsim::Call::kCountedPause) {
      units += static_cast<std::uint32_t>(e.a);
    }
  }
  return units;
}

// The whole demo at speed 0, and the ratio of its time to that of its counted pauses
// alone (the target is at most 2). The pauses and the runs are timed in turns, so that a
// change in the machine's speed falls on both alike.
void BM_DemoRun(benchmark::State& state) {
  const std::uint64_t units = counted_pause_units();
  double pauses = 1e9;
  double run = 1e9;
  for (auto _ : state) {
    epdsim::Board::instance().reset(quiet());
    auto start = std::chrono::steady_clock::now();
    delay_xms(static_cast<std::uint32_t>(units));
    pauses = std::min(pauses, seconds_since(start));
    epdsim::Board::instance().reset(quiet());
    QuietStdout quiet_stdout;
    start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(demo_main());
    run = std::min(run, seconds_since(start));
  }
  state.counters["pauses_ms"] = pauses * 1e3;
  state.counters["best_run_ms"] = run * 1e3;
  epdbench::figure(state, "a whole demo against its counted pauses", run / pauses, "x", 2,
                   epdbench::Better::kLower);
}
BENCHMARK(BM_DemoRun)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return epdbench::run(argc, argv);
}

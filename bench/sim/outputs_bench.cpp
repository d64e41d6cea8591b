// The emulator's outputs at the speed of the disk: a whole demo with the trace and with the
// waveform against a plain one, the replay of the demo's trace, and frame output over long
// runs of partial refreshes.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/support/quiet_stdout.h"
#include "bench/support/targets.h"
#include "demo/demo.h"
#include "panel/facts.h"
#include "sim/board.h"
#include "sim/panel.h"
#include "sim/replay.h"

namespace {

namespace fs = std::filesystem;

using epdbench::QuietStdout;

// A folder of the benchmark's own under the system's temporary folder.
const fs::path& scratch() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "epd-bench-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  return dir;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The best of `runs` whole demos with these settings, in seconds.
double best_demo(const epdsim::BoardSettings& settings, int runs) {
  double best = 1e9;
  for (int i = 0; i < runs; ++i) {
    epdsim::Board::instance().reset(settings);
    QuietStdout quiet;
    const auto start = std::chrono::steady_clock::now();
    demo_main();
    epdsim::Board::instance().reset({});  // the outputs are finished and put in place
    best = std::min(best, seconds_since(start));
  }
  return best;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The demo with an output against a plain one: the median of the ratios of runs made in
// pairs, each pair one after the other, the order changed from pair to pair. The machine's
// speed changes by half from one second to the next; the two runs of a pair see the same.
void compare_with_plain_demo(benchmark::State& state, const char* name, epdsim::BoardSettings with,
                             double target) {
  std::vector<double> plain;
  std::vector<double> output;
  std::vector<double> ratio;
  for (auto _ : state) {
    const bool plain_first = ratio.size() % 2 == 0;
    const double first = best_demo(plain_first ? epdsim::BoardSettings{} : with, 1);
    const double second = best_demo(plain_first ? with : epdsim::BoardSettings{}, 1);
    plain.push_back(plain_first ? first : second);
    output.push_back(plain_first ? second : first);
    ratio.push_back(output.back() / plain.back());
  }
  state.counters["plain_ms"] = median(plain) * 1e3;
  state.counters["with_ms"] = median(output) * 1e3;
  epdbench::figure(state, name, median(ratio), "x", target, epdbench::Better::kLower);
}

// A demo run with the trace within 1.5 x a plain one.
void BM_DemoWithTrace(benchmark::State& state) {
  epdsim::BoardSettings settings;
  settings.trace_path = (scratch() / "demo.trace").string();
  compare_with_plain_demo(state, "a demo with the trace against a plain one", settings, 1.5);
}
BENCHMARK(BM_DemoWithTrace)->Unit(benchmark::kMillisecond)->Iterations(25);

// A demo run with the waveform within 2.5 x a plain one.
void BM_DemoWithWaveform(benchmark::State& state) {
  epdsim::BoardSettings settings;
  settings.vcd_path = (scratch() / "demo.vcd").string();
  compare_with_plain_demo(state, "a demo with the waveform against a plain one", settings, 2.5);
}
BENCHMARK(BM_DemoWithWaveform)->Unit(benchmark::kMillisecond)->Iterations(25);

// The demo's trace, read and replayed through a panel with no outputs: at least 500 MB/s.
void BM_ReplayDemoTrace(benchmark::State& state) {
  epdsim::BoardSettings settings;
  settings.trace_path = (scratch() / "replayed.trace").string();
  best_demo(settings, 1);
  std::ifstream in(settings.trace_path, std::ios::binary);
  const std::string trace((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  double best = 1e9;
  for (auto _ : state) {
    epdsim::BoardSettings quiet;
    epdsim::Board board(quiet);
    std::istringstream text(trace);
    const auto start = std::chrono::steady_clock::now();
    const epdsim::ReplayResult result = epdsim::replay_trace(board, text);
    best = std::min(best, seconds_since(start));
    if (result.skipped_lines != 0 || !board.panel()->reports().empty()) {
      state.SkipWithError("the replay found a fault");
    }
  }
  const double mb_per_s = static_cast<double>(trace.size()) / 1e6 / best;
  state.counters["trace_MB"] = static_cast<double>(trace.size()) / 1e6;
  epdbench::figure(state, "replaying the demo's trace, no outputs", mb_per_s, "MB/s", 500,
                   epdbench::Better::kHigher);
}
BENCHMARK(BM_ReplayDemoTrace)->Unit(benchmark::kMillisecond)->Iterations(30);

// `refreshes` partial refreshes of one changing window with the frames kept: seconds a frame.
double frames_cost(int refreshes) {
  epdsim::BoardSettings settings;
  settings.out_dir = (scratch() / ("frames-" + std::to_string(refreshes))).string();
  epdsim::Board board(settings);
  board.spi_setup(EPD_SPI_CHANNEL, EPD_SPI_CLOCK_HZ);
  const auto framed = [&](int dc, std::uint8_t byte) {
    board.write(PIN_CS, 1);
    board.write(PIN_CS, 0);
    board.write(PIN_DC, dc);
    board.spi(EPD_SPI_CHANNEL, byte);
    board.write(PIN_CS, 1);
  };
  // The previous picture of the first partial refresh: the white of the black memory.
  framed(EPD_DC_COMMAND, EPD_CMD_WRITE_RED);
  for (int i = 0; i < EPD_PLANE_BYTES; ++i) {
    framed(EPD_DC_DATA, 0xFF);
  }
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < refreshes; ++i) {
    framed(EPD_DC_COMMAND, EPD_CMD_Y_COUNTER);
    framed(EPD_DC_DATA, static_cast<std::uint8_t>(i % EPD_HEIGHT));
    framed(EPD_DC_DATA, 0);
    framed(EPD_DC_COMMAND, EPD_CMD_WRITE_BLACK);
    framed(EPD_DC_DATA, static_cast<std::uint8_t>(i));
    framed(EPD_DC_COMMAND, EPD_CMD_UPDATE_CONTROL);
    framed(EPD_DC_DATA, EPD_UPDATE_PARTIAL);
    framed(EPD_DC_COMMAND, EPD_CMD_MASTER_ACTIVATION);
    while (board.read(PIN_BUSY) != 0) {
    }
  }
  board.panel()->finish();
  if (!board.panel()->reports().empty()) {
    std::fprintf(stderr, "frames benchmark: %s\n",
                 epdsim::describe(board.panel()->reports()[0]).c_str());
  }
  return seconds_since(start) / refreshes;
}

// The cost of a frame over 10,000 partial refreshes within 1.3 x its cost over 100.
// A long run is one sample of the cost a frame, averaged over 10,000 of them; a short run
// is noisy, so the cost over 100 is the mean of ten short runs, half of them taken before
// the long run and half after, so that the machine's changes of speed fall on both alike.
void BM_FramesOverLongRuns(benchmark::State& state) {
  constexpr int kShortRuns = 10;
  double short_run = 0;
  double long_run = 0;
  for (auto _ : state) {
    for (int i = 0; i < kShortRuns / 2; ++i) {
      short_run += frames_cost(100) / kShortRuns;
    }
    long_run = frames_cost(10'000);
    for (int i = 0; i < kShortRuns / 2; ++i) {
      short_run += frames_cost(100) / kShortRuns;
    }
  }
  epdbench::note(state, "a frame kept, over 100 partial refreshes", short_run * 1e6, "us");
  epdbench::note(state, "a frame kept, over 10,000 partial refreshes", long_run * 1e6, "us");
  epdbench::figure(state, "a frame over 10,000 refreshes against one over 100",
                   long_run / short_run, "x", 1.3, epdbench::Better::kLower);
}
BENCHMARK(BM_FramesOverLongRuns)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const int status = epdbench::run(argc, argv);
  std::error_code error;
  fs::remove_all(scratch(), error);
  return status;
}

// epd-replay on a long trace, as a whole process: 10,000 partial refreshes of the demo's
// clock, about 1.7 GB. Without outputs it must cost at most 4 x `wc -l` reading the same
// file (a pass over the file that does nothing but find its lines); keeping every frame it
// must stay under 32 MB, whatever the number of frames.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/processes.h"
#include "bench/support/quiet_stdout.h"
#include "bench/support/targets.h"
#include "board/board.h"
#include "demo/pictures/pictures.h"
#include "epd/2in13_epd.h"
#include "sim/board.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRefreshes = 10'000;
constexpr const char* kWc = "/usr/bin/wc";

const fs::path& scratch() {
  static const fs::path dir = [] {
    std::string pattern = (fs::temp_directory_path() / "epd-replay-bench-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }();
  return dir;
}

// The demo's clock, counting on for `refreshes` partial refreshes, traced once.
const fs::path& long_trace() {
  static const fs::path path = [] {
    const fs::path trace = scratch() / "clock.trace";
    epdsim::BoardSettings settings;
    settings.trace_path = trace.string();
    epdsim::Board::instance().reset(settings);
    {
      const epdbench::QuietStdout quiet;
      EPD_GPIO_Init();
      EPD_HW_Init();
      EPD_SetRAMValue_BaseMap(gImage_basemap0, gImage_basemap1);
      constexpr int kGlyphBytes = 256;
      const auto digit = [](int n) { return Num + kGlyphBytes * (n % 10); };
      for (int i = 0; i < kRefreshes; ++i) {
        EPD_Dis_Part_myself(40, 188, digit(i), 40, 156, digit(i / 10), 40, 114, gImage_numdot, 40,
                            74, digit(i / 100), 40, 42, digit(i / 1000), 32, 64);
        delay(100);
      }
    }
    epdsim::Board::instance().reset({});  // the trace is put in place
    return trace;
  }();
  return path;
}

std::vector<std::string> replay(const std::vector<std::string>& options) {
  std::vector<std::string> argv = {EPD_REPLAY_PATH, long_trace().string()};
  argv.insert(argv.end(), options.begin(), options.end());
  return argv;
}

// The replay with no outputs against `wc -l`, in pairs, the order changed from pair to
// pair: the median of the pairs' ratios.
void BM_ReplayAgainstLineCount(benchmark::State& state) {
  const char* name = "epd-replay of 10,000 refreshes, no outputs, against wc -l";
  if (access(kWc, X_OK) != 0) {
    epdbench::not_measured(name, std::string(kWc) + " is missing");
    return;
  }
  const std::vector<std::string> count = {kWc, "-l", long_trace().string()};
  const std::vector<std::string> replayed = replay({});
  epdbench::run_timed(count);  // the file into the page cache
  std::vector<double> ratios;
  std::vector<double> replay_ms;
  std::vector<double> count_ms;
  for (auto _ : state) {
    const bool replay_first = ratios.size() % 2 == 0;
    const auto first = epdbench::run_timed(replay_first ? replayed : count);
    const auto second = epdbench::run_timed(replay_first ? count : replayed);
    if (!first || !second) {
      epdbench::failed(name, "epd-replay or wc did not run through");
      state.SkipWithError("a run failed");
      return;
    }
    replay_ms.push_back(replay_first ? *first : *second);
    count_ms.push_back(replay_first ? *second : *first);
    ratios.push_back(replay_ms.back() / count_ms.back());
  }
  state.counters["trace_MB"] = static_cast<double>(fs::file_size(long_trace())) / 1e6;
  epdbench::note(state, "epd-replay of 10,000 refreshes, no outputs", epdbench::median(replay_ms),
                 "ms");
  epdbench::note(state, "wc -l on the same trace", epdbench::median(count_ms), "ms");
  epdbench::figure(state, name, epdbench::median(ratios), "x", 4, epdbench::Better::kLower);
}
BENCHMARK(BM_ReplayAgainstLineCount)->Unit(benchmark::kMillisecond)->Iterations(6);

// The replay keeping all 10,000 frames, its page and its command log: the most memory it
// held at once.
void BM_ReplayMemoryWithFrames(benchmark::State& state) {
  const char* name = "epd-replay keeping 10,000 frames, peak memory";
  const std::string frames = (scratch() / "frames").string();
  const std::string log = (scratch() / "panel.log").string();
  for (auto _ : state) {
    const auto cost = epdbench::run_measured(replay({"--out", frames, "--log", log}));
    if (!cost) {
      epdbench::failed(name, "epd-replay did not run through");
      state.SkipWithError("the replay failed");
      return;
    }
    state.counters["replay_s"] = cost->ms / 1e3;
    epdbench::figure(state, name, cost->peak_mb, "MB", 32, epdbench::Better::kLower);
  }
}
BENCHMARK(BM_ReplayMemoryWithFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const int status = epdbench::run(argc, argv);
  std::error_code error;
  fs::remove_all(scratch(), error);
  return status;
}

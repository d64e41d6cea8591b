// Filled rectangles and discs against two peers, Pillow's ImageDraw (mode "1") and cairo
// (format A1, no antialiasing), side by side in this one process: each round fills the
// same list of random shapes with each library in turn, and each figure is the median of
// the rounds' ratios, so that a busy spell of the machine slows all three alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "bench/gui/filled_shapes.h"
#include "bench/support/targets.h"

namespace {

using epdbench::Filler;

constexpr int kShapes = 400;
constexpr int kRounds = 31;

double seconds_of(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Peer {
  const char* name;  // as the figures call it
  double target;     // the ratio ours must stay within
  std::unique_ptr<Filler> filler;
  std::string why_not;  // when it could not be had
};

// One kind of shape, filled by ours and each peer in turn, round after round.
void race(benchmark::State& state, const char* shape, void (Filler::*fill)(), Filler& ours,
          std::vector<Peer>& peers) {
  std::vector<double> our_times;
  std::vector<std::vector<double>> times(peers.size());
  std::vector<std::vector<double>> ratios(peers.size());
  for (int round = 0; round <= kRounds; ++round) {
    const double mine = seconds_of([&] { (ours.*fill)(); });
    for (std::size_t p = 0; p < peers.size(); ++p) {
      if (!peers[p].filler) {
        continue;
      }
      Filler& peer = *peers[p].filler;
      const double theirs = seconds_of([&] { (peer.*fill)(); });
      if (round > 0) {  // the first round warms the caches
        times[p].push_back(theirs);
        ratios[p].push_back(mine / theirs);
      }
    }
    if (round > 0) {
      our_times.push_back(mine);
    }
  }
  const std::string what = std::string("a filled ") + shape;
  epdbench::note(state, what + ", ours", median(our_times) * 1e9 / kShapes, "ns");
  for (std::size_t p = 0; p < peers.size(); ++p) {
    const std::string against = what + " against " + peers[p].name;
    if (!peers[p].filler) {
      epdbench::not_measured(against, peers[p].why_not);
      continue;
    }
    epdbench::note(state, what + ", " + peers[p].name, median(times[p]) * 1e9 / kShapes, "ns");
    epdbench::figure(state, against, median(ratios[p]), "x", peers[p].target,
                     epdbench::Better::kLower);
  }
}

void BM_FilledShapesAgainstPeers(benchmark::State& state) {
  const epdbench::FilledShapes shapes = epdbench::random_filled_shapes(kShapes);
  const std::unique_ptr<Filler> ours = epdbench::our_filler(shapes);
  std::vector<Peer> peers(2);
  peers[0].name = "Pillow (ImageDraw, mode 1)";
  peers[0].target = 0.5;
  peers[0].filler = epdbench::pillow_filler(shapes, peers[0].why_not);
  peers[1].name = "cairo (A1, no antialiasing)";
  peers[1].target = 1.0;
  peers[1].filler = epdbench::cairo_filler(shapes, peers[1].why_not);
  for (auto _ : state) {
    race(state, "rectangle", &Filler::fill_boxes, *ours, peers);
    race(state, "circle", &Filler::fill_discs, *ours, peers);
  }
}
BENCHMARK(BM_FilledShapesAgainstPeers)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

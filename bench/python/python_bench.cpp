// The Python module's costs, measured in one process with the interpreter embedded:
// panel.show(image) on the emulated board against the same work from C, epd.convert of a
// 250 x 122 picture with Floyd-Steinberg against Pillow's own quantize of it, and what
// 10,000 shows leave behind in the process's memory.
#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/quiet_stdout.h"
#include "bench/support/targets.h"
#include "epd/2in13_epd.h"
#include "sim/board.h"
#include "tools/image/image.h"
#include "tools/show/panel.h"

namespace py = pybind11;

namespace {

using Clock = std::chrono::steady_clock;

// The picture as a script has it, the panel's three inks as Pillow's palette, and the
// module from the build folder.
constexpr const char* kSetUp = R"(
import sys
sys.path.insert(0, PACKAGE)
from PIL import Image
import epaper213 as epd

picture = Image.open(PICTURE).convert("RGB")
inks = Image.new("P", (1, 1))
inks.putpalette([sample for ink in epd.INKS for sample in ink] + [0, 0, 0] * 253)

def quantize():
    return picture.quantize(palette=inks, dither=Image.Dither.FLOYDSTEINBERG)

def convert():
    return epd.convert(picture, dither="floyd")
)";

py::dict& script() {
  static py::scoped_interpreter interpreter;
  static py::dict globals = [] {
    py::dict g;
    g["PACKAGE"] = EPD_PYTHON_PACKAGE_DIR;
    g["PICTURE"] = EPD_BENCH_PICTURE;
    py::exec(kSetUp, g);
    return g;
  }();
  return globals;
}

double seconds_of(const auto& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The resident memory of the process, in kilobytes.
double rss_kb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024;
}

// The same picture shown from Python and from C, in turns: the figure is the median of
// the pairs' ratios. Both start from its pixels in memory, a Pillow image in Python and
// the same bytes in C.
void BM_ShowFromPythonAgainstC(benchmark::State& state) {
  py::dict& g = script();
  const std::string pixels = g["picture"].attr("tobytes")().cast<std::string>();
  const epdimg::PixelView view{
      epdimg::kLandscapeWidth, epdimg::kLandscapeHeight, epdimg::PixelFormat::kRgb,
      reinterpret_cast<const std::uint8_t*>(pixels.data()), 3 * epdimg::kLandscapeWidth};
  epdsim::Board::instance().reset({});
  const epdbench::QuietStdout quiet;  // the driver's set-up lines
  EPD_GPIO_Init();
  const py::object panel = g["epd"].attr("Panel")("sim");
  const py::object show = panel.attr("show");
  const py::object image = g["picture"];

  std::vector<double> ratios;
  double python_seconds = 0;
  for (auto _ : state) {
    const double python = seconds_of([&] { show(image); });
    const double c = seconds_of([&] {
      const epdimg::PanelPicture picture = epdimg::panel_picture(view, {});
      epdshow::put_planes(epdimg::to_planes(epdimg::panel_inks(picture, {})), false);
    });
    ratios.push_back(python / c);
    python_seconds += python;
  }
  panel.attr("close")();
  epdbench::note(state, "panel.show(image), 250 x 122, on the emulated board",
                 python_seconds * 1e3 / static_cast<double>(state.iterations()), "ms");
  epdbench::figure(state, "panel.show(image) from Python against the same from C", median(ratios),
                   "x", 1.2, epdbench::Better::kLower);
}
BENCHMARK(BM_ShowFromPythonAgainstC)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_ConvertAgainstPillowsQuantize(benchmark::State& state) {
  py::dict& g = script();
  const py::object convert = g["convert"];
  const py::object quantize = g["quantize"];
  std::vector<double> ratios;
  std::vector<double> ours_seconds;
  std::vector<double> pillows_seconds;
  for (auto _ : state) {
    const double ours = seconds_of([&] { convert(); });
    const double pillows = seconds_of([&] { quantize(); });
    ratios.push_back(ours / pillows);
    ours_seconds.push_back(ours);
    pillows_seconds.push_back(pillows);
  }
  epdbench::note(state, "epd.convert, 250 x 122 FS, median", median(ours_seconds) * 1e3, "ms");
  epdbench::note(state, "Pillow's quantize of it, median", median(pillows_seconds) * 1e3, "ms");
  epdbench::figure(state, "epd.convert, 250 x 122 FS, against Pillow's quantize", median(ratios),
                   "x", 1.0, epdbench::Better::kLower);
}
BENCHMARK(BM_ConvertAgainstPillowsQuantize)->Iterations(400)->Unit(benchmark::kMillisecond);

// Memory taken by the first thousand shows is the interpreter's and the allocator's warming
// up; the next nine thousand must take none.
void BM_TenThousandShows(benchmark::State& state) {
  py::dict& g = script();
  const epdbench::QuietStdout quiet;
  const py::object panel = g["epd"].attr("Panel")("sim");
  const py::object show = panel.attr("show");
  const py::object image = g["picture"];
  double grown_kb = 0;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) {
      show(image);
    }
    const double warm = rss_kb();
    for (int i = 0; i < 9000; ++i) {
      show(image);
    }
    grown_kb = rss_kb() - warm;
  }
  panel.attr("close")();
  epdbench::figure(state, "memory taken by shows 1,001 to 10,000", grown_kb, "KB", 64,
                   epdbench::Better::kLower);
}
BENCHMARK(BM_TenThousandShows)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  return epdbench::run(argc, argv);
}

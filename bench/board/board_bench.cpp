// What the Linux backend costs under the driver. Against the fake kernel, which counts
// system calls and keeps its own clock: calls per byte of a full frame with the SPI
// controller framing chip select and with the backend driving it, the host's time per
// byte, and the reads and calls per second of a long busy spell.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <linux/gpio.h>
#include <linux/spi/spidev.h>
#include <unistd.h>
#include "bench/support/quiet_stdout.h"
#include "bench/support/targets.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <sstream>

#include "board/linux/board.h"
#include "epd/2in13_epd.h"
#include "tests/fake_kernel/fake_kernel.h"

namespace {

using epdlinux::Board;
using epdlinux::FakeKernel;

constexpr double kControllerCsTarget = 1.05;  // system calls per framed byte, at most
constexpr double kDrivenCsTarget = 3.05;
constexpr std::uint64_t kRefreshNs = 15'000'000'000;  // a full refresh's busy spell
constexpr unsigned kBusyGpio = 24;

using epdbench::QuietStdout;

// A fake Pi under the C calls, set up by the driver. Its busy line reads low until told.
class FakePi {
 public:
  explicit FakePi(bool controller_holds_cs) {
    epdlinux::add_raspberry_pi(kernel, controller_holds_cs);
    kernel.keep_calls(false);
    Board::install(std::make_unique<Board>(kernel, epdlinux::Settings{}, reports));
    QuietStdout quiet;
    EPD_GPIO_Init();
  }
  ~FakePi() { Board::install(nullptr); }
  FakePi(const FakePi&) = delete;
  FakePi& operator=(const FakePi&) = delete;

  FakeKernel kernel;
  std::ostringstream reports;
};

void full_frames(benchmark::State& state, bool controller_holds_cs, double target) {
  FakePi pi(controller_holds_cs);
  EPD_HW_Init_GUI();
  std::array<std::uint8_t, EPD_PLANE_BYTES> black;
  std::array<std::uint8_t, EPD_PLANE_BYTES> red;
  black.fill(0xA5);
  red.fill(0x5A);
  const long calls_before = pi.kernel.system_calls();
  const long bytes_before = pi.kernel.ioctls(SPI_IOC_MESSAGE(1));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    EPD_Display(black.data(), red.data());
  }
  const auto calls = static_cast<double>(pi.kernel.system_calls() - calls_before);
  const auto bytes = static_cast<double>(pi.kernel.ioctls(SPI_IOC_MESSAGE(1)) - bytes_before);
  const double per_byte = calls / bytes;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const std::string how = controller_holds_cs ? "hardware chip select" : "driven chip select";
  epdbench::figure(state, "linux backend: system calls a framed byte, " + how, per_byte, "calls",
                   target, epdbench::Better::kLower);
  epdbench::note(state, "linux backend: host time a byte against the fake, " + how,
                 seconds * 1e9 / bytes, "ns");
}

// The default set-up: the SPI controller holds chip select and frames every byte.
void BM_FullFrameControllerCs(benchmark::State& state) {
  full_frames(state, true, kControllerCsTarget);
}
BENCHMARK(BM_FullFrameControllerCs)->Unit(benchmark::kMicrosecond);

// The spi0-0cs overlay: chip select is free, and the backend drives it around every byte.
void BM_FullFrameDrivenCs(benchmark::State& state) {
  full_frames(state, false, kDrivenCsTarget);
}
BENCHMARK(BM_FullFrameDrivenCs)->Unit(benchmark::kMicrosecond);

// The driver's busy wait through a full refresh's spell, on the fake clock: reads of the
// busy line and system calls per second of busy, and how long after the fall the wait ends.
void BM_BusyWaitFullRefresh(benchmark::State& state) {
  FakePi pi(true);
  std::uint64_t busy_ns = 0;
  std::uint64_t late_ns = 0;
  long reads = 0;
  long calls = 0;
  for (auto _ : state) {
    const std::uint64_t falls_at = pi.kernel.now_ns() + kRefreshNs;
    pi.kernel.drive_high_until(epdlinux::kPiChip, kBusyGpio, falls_at);
    const std::uint64_t start = pi.kernel.now_ns();
    const long reads_before = pi.kernel.ioctls(GPIO_V2_LINE_GET_VALUES_IOCTL);
    const long calls_before = pi.kernel.system_calls();
    Epaper_READBUSY();
    busy_ns += pi.kernel.now_ns() - start;
    late_ns = std::max(late_ns, pi.kernel.now_ns() - falls_at);
    reads += pi.kernel.ioctls(GPIO_V2_LINE_GET_VALUES_IOCTL) - reads_before;
    calls += pi.kernel.system_calls() - calls_before;
  }
  const double busy_s = static_cast<double>(busy_ns) / 1e9;
  epdbench::note(state, "linux backend: busy reads a second of busy",
                 static_cast<double>(reads) / busy_s, "reads");
  epdbench::note(state, "linux backend: system calls a second of busy",
                 static_cast<double>(calls) / busy_s, "calls");
  epdbench::figure(state, "linux backend: end of busy seen after its edge",
                   static_cast<double>(late_ns) / 1e3, "us", 1000, epdbench::Better::kLower);
  // The host's own time per second of busy, the fake's work included: a share of a core.
  state.counters["host_s_per_busy_s"] =
      benchmark::Counter(busy_s, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BusyWaitFullRefresh)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return epdbench::run(argc, argv);
}

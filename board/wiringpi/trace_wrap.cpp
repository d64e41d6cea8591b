// The board library's calls with a trace. The linker's --wrap sends the program's calls
// here (__wrap_NAME) and this file's calls on to the library (__real_NAME); with EPD_TRACE
// naming a file, each call is written to it in the emulated board's trace format, its time
// on the monotonic clock since the first call, the program's set-up.
#include <chrono>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <vector>

#include "board/board.h"
#include "trace/writer.h"

extern "C" {
int __real_wiringPiSetup(void);
void __real_pinMode(int pin, int mode);
void __real_pullUpDnControl(int pin, int pud);
void __real_digitalWrite(int pin, int value);
int __real_digitalRead(int pin);
int __real_wiringPiSPISetup(int channel, int speed);
int __real_wiringPiSPIDataRW(int channel, unsigned char* data, int len);
void __real_delay(unsigned int howLong);
}

namespace {

using epdtrace::Call;

std::uint64_t monotonic_ns() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count());
}

std::unique_ptr<epdtrace::TraceWriter> open_trace() {
  const char* path = std::getenv(epdtrace::kTraceVariable);
  if (!path || !*path) {
    return nullptr;
  }
  return epdtrace::TraceWriter::open(path, "epd-wiringpi", epdtrace::Times::kFromFirstEvent);
}

// The trace, opened at the first call; nullptr when there is none.
epdtrace::TraceWriter* trace() {
  static const std::unique_ptr<epdtrace::TraceWriter> writer = open_trace();
  return writer.get();
}

// Makes the library's call and, when tracing, writes its event with the call's result.
template <typename Real>
auto traced(Call call, int a, int b, Real real) {
  epdtrace::TraceWriter* writer = trace();
  const std::uint64_t start = writer ? monotonic_ns() : 0;
  if constexpr (std::is_void_v<decltype(real())>) {
    real();
    if (writer) {
      writer->write({start, call, a, b, 0});
    }
  } else {
    const auto result = real();
    if (writer) {
      writer->write({start, call, a, b, result});
    }
    return result;
  }
}

}  // namespace

extern "C" {

int __wrap_wiringPiSetup(void) {
  return traced(Call::kSetup, 0, 0, [] { return __real_wiringPiSetup(); });
}

void __wrap_pinMode(int pin, int mode) {
  traced(Call::kPinMode, pin, mode, [=] { __real_pinMode(pin, mode); });
}

void __wrap_pullUpDnControl(int pin, int pud) {
  traced(Call::kPullUpDn, pin, pud, [=] { __real_pullUpDnControl(pin, pud); });
}

void __wrap_digitalWrite(int pin, int value) {
  traced(Call::kWrite, pin, value, [=] { __real_digitalWrite(pin, value); });
}

int __wrap_digitalRead(int pin) {
  return traced(Call::kRead, pin, 0, [=] { return __real_digitalRead(pin); });
}

int __wrap_wiringPiSPISetup(int channel, int speed) {
  return traced(Call::kSpiSetup, channel, speed,
                [=] { return __real_wiringPiSPISetup(channel, speed); });
}

int __wrap_wiringPiSPIDataRW(int channel, unsigned char* data, int len) {
  epdtrace::TraceWriter* writer = trace();
  if (!writer) {
    return __real_wiringPiSPIDataRW(channel, data, len);
  }
  const std::uint64_t start = monotonic_ns();
  const std::vector<unsigned char> sent(data, data + (len > 0 ? len : 0));
  const int result = __real_wiringPiSPIDataRW(channel, data, len);
  writer->write_transfer(start, channel, sent.data(), data, len);
  return result;
}

void __wrap_delay(unsigned int howLong) {
  traced(Call::kDelay, static_cast<int>(howLong), 0, [=] { __real_delay(howLong); });
}

}  // extern "C"

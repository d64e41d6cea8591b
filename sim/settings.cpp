#include "sim/settings.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "trace/writer.h"

namespace epdsim {
namespace {

double parse_speed(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  if (end == text || *end != '\0' || !(value >= 0.0)) {
    std::fprintf(stderr,
                 "epd-sim: EPD_SIM_SPEED=%s is not a non-negative number; running at speed 0\n",
                 text);
    return 0.0;
  }
  return value;
}

bool parse_preview(const char* text) {
  if (!text || !*text) {
    return isatty(STDERR_FILENO) == 1;
  }
  if (std::strcmp(text, "1") == 0) {
    return true;
  }
  if (std::strcmp(text, "0") != 0) {
    std::fprintf(stderr, "epd-sim: EPD_SIM_PREVIEW=%s is neither 0 nor 1; no preview\n", text);
  }
  return false;
}

}  // namespace

BoardSettings BoardSettings::from_environment() {
  BoardSettings s;
  // EPD_TRACE names the trace on every board; the emulator's own EPD_SIM_TRACE wins.
  for (const char* name : {epdtrace::kTraceVariable, "EPD_SIM_TRACE"}) {
    if (const char* trace = std::getenv(name); trace && *trace) {
      s.trace_path = trace;
    }
  }
  if (const char* speed = std::getenv("EPD_SIM_SPEED"); speed && *speed) {
    s.speed = parse_speed(speed);
  }
  if (const char* out = std::getenv("EPD_SIM_OUT"); out && *out) {
    s.out_dir = out;
  }
  if (const char* log = std::getenv("EPD_SIM_LOG"); log && *log) {
    s.log_path = log;
  }
  if (const char* vcd = std::getenv("EPD_SIM_VCD"); vcd && *vcd) {
    s.vcd_path = vcd;
  }
  s.preview = parse_preview(std::getenv("EPD_SIM_PREVIEW"));
  s.console = true;
  if (const char* fault = std::getenv("EPD_SIM_FAULT"); fault && *fault) {
    if (std::strcmp(fault, "setup") == 0) {
      s.fail_setup = true;
    } else {
      std::fprintf(stderr, "epd-sim: EPD_SIM_FAULT=%s is unknown (known: setup); ignored\n", fault);
    }
  }
  return s;
}

}  // namespace epdsim

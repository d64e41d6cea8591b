#include "sim/settings.h"

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

PartialModel parse_partial(const char* text) {
  if (std::strcmp(text, "keep") == 0) {
    return PartialModel::kKeep;
  }
  if (std::strcmp(text, "copy") != 0) {
    std::fprintf(stderr, "epd-sim: EPD_SIM_PARTIAL=%s is neither copy nor keep; using copy\n",
                 text);
  }
  return PartialModel::kCopy;
}

}  // namespace

BoardSettings BoardSettings::from_environment() {
  BoardSettings s;
  if (const char* trace = std::getenv("EPD_SIM_TRACE"); trace && *trace) {
    s.trace_path = trace;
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
  if (const char* partial = std::getenv("EPD_SIM_PARTIAL"); partial && *partial) {
    s.partial = parse_partial(partial);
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

/*
 * Fills Settings from three environment variables; one that is not set gives an empty string, just
 * like one set to nothing.
 */
#include "board/linux/settings.h"

#include <cstdlib>

#include "trace/writer.h"

namespace epdlinux {
namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

Settings Settings::from_environment() {
  Settings s;
  s.chip = variable(kChipVariable);
  s.spi_device = variable(kSpiVariable);
  s.trace_path = variable(epdtrace::kTraceVariable);
  return s;
}

}  // namespace epdlinux

// The EPD_SIM_* variables. Each is read by the parser of its kind (number, flag, path,
// choice); a malformed value gets one line on standard error, worded the same for every
// setting, and the setting keeps its default.
#include "sim/settings.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace epdsim {
namespace {

// The variable's value, or nothing when it is unset or empty.
const char* value_of(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void malformed(const char* name, const char* value, const char* wanted, const char* fallback) {
  std::fprintf(stderr, "epd-sim: %s=%s is not %s; using %s\n", name, value, wanted, fallback);
}

// A finite number from `low` to `high`, spaces around it allowed.
double number_setting(const char* name, double low, double high, double fallback) {
  const char* value = value_of(name);
  if (!value) {
    return fallback;
  }
  const std::string text(trimmed(value));
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !std::isfinite(number) || number < low || number > high) {
    const std::string wanted = "a number from " + std::to_string(static_cast<long>(low)) + " to " +
                               std::to_string(static_cast<long>(high));
    malformed(name, value, wanted.c_str(), std::to_string(static_cast<long>(fallback)).c_str());
    return fallback;
  }
  return number;
}

// 1 or 0.
bool flag_setting(const char* name, bool fallback) {
  const char* value = value_of(name);
  if (!value) {
    return fallback;
  }
  const std::string_view text = trimmed(value);
  if (text == "1" || text == "0") {
    return text == "1";
  }
  malformed(name, value, "0 or 1", fallback ? "1" : "0");
  return fallback;
}

// Any value names a path.
std::string path_setting(const char* name) {
  const char* value = value_of(name);
  return value ? value : "";
}

// One of a few words.
template <typename T>
T choice_setting(const char* name, std::initializer_list<std::pair<const char*, T>> choices,
                 T fallback, const char* fallback_name) {
  const char* value = value_of(name);
  if (!value) {
    return fallback;
  }
  std::string wanted;
  for (const auto& [word, choice] : choices) {
    if (trimmed(value) == word) {
      return choice;
    }
    wanted += (wanted.empty() ? "" : " or ") + std::string(word);
  }
  malformed(name, value, wanted.c_str(), fallback_name);
  return fallback;
}

}  // namespace

BoardSettings BoardSettings::from_environment() {
  BoardSettings s;
  s.trace_path = path_setting("EPD_SIM_TRACE");
  s.speed = number_setting("EPD_SIM_SPEED", 0, kMaxSpeed, 0);
  s.out_dir = path_setting("EPD_SIM_OUT");
  s.log_path = path_setting("EPD_SIM_LOG");
  s.vcd_path = path_setting("EPD_SIM_VCD");
  s.partial = choice_setting("EPD_SIM_PARTIAL",
                             {{"copy", PartialModel::kCopy}, {"keep", PartialModel::kKeep}},
                             PartialModel::kCopy, "copy");
  s.preview = flag_setting("EPD_SIM_PREVIEW", isatty(STDERR_FILENO) == 1);
  s.console = true;
  s.fail_setup = choice_setting("EPD_SIM_FAULT", {{"setup", true}}, false, "no fault");
  return s;
}

}  // namespace epdsim

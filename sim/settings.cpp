// The EPD_SIM_* variables. Each is read by the parser of its kind (number, flag, path,
// choice); a malformed value gets one line on standard error, worded the same for every
// setting, and the setting keeps its default.
#include "sim/settings.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "trace/writer.h"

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

// The choice that `word` names, or nothing.
template <typename T>
std::optional<T> choice_named(std::span<const std::pair<const char*, T>> choices,
                              std::string_view word) {
  for (const auto& [name, choice] : choices) {
    if (word == name) {
      return choice;
    }
  }
  return std::nullopt;
}

// The words of `choices`, as a message lists them: "copy or keep".
template <typename T>
std::string choice_names(std::span<const std::pair<const char*, T>> choices) {
  std::string names;
  for (const auto& choice : choices) {
    names += (names.empty() ? "" : " or ") + std::string(choice.first);
  }
  return names;
}

// One of a few words.
template <typename T>
T choice_setting(const char* name, std::span<const std::pair<const char*, T>> choices, T fallback,
                 const char* fallback_name) {
  const char* value = value_of(name);
  if (!value) {
    return fallback;
  }
  if (const std::optional<T> choice = choice_named(choices, trimmed(value))) {
    return *choice;
  }
  malformed(name, value, choice_names(choices).c_str(), fallback_name);
  return fallback;
}

std::uint64_t real_time_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(
      duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Seconds since 1970, or YYYY-MM-DDTHH:MM[:SS] in local time, or the same ending in Z (UTC).
std::optional<std::uint64_t> parse_clock(std::string_view text) {
  std::uint64_t seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error == std::errc() && end == text.data() + text.size()) {
    return seconds * 1000;
  }
  const bool utc = text.ends_with('Z');
  const std::string date(utc ? text.substr(0, text.size() - 1) : text);
  std::tm tm{};
  char rest = 0;
  const int fields = std::sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &tm.tm_year, &tm.tm_mon,
                                 &tm.tm_mday, &tm.tm_hour, &tm.tm_min, &tm.tm_sec, &rest);
  if ((fields != 5 && fields != 6) || tm.tm_year < 1970 || tm.tm_mon < 1 || tm.tm_mon > 12 ||
      tm.tm_mday < 1 || tm.tm_mday > 31 || tm.tm_hour > 23 || tm.tm_min > 59 || tm.tm_sec > 59 ||
      date.size() != (fields == 5 ? 16u : 19u)) {
    return std::nullopt;
  }
  const int day = tm.tm_mday;
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  tm.tm_isdst = -1;
  const std::time_t t = utc ? timegm(&tm) : std::mktime(&tm);
  if (t < 0 || tm.tm_mday != day) {  // a day the month does not have moves on to the next
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(t) * 1000;
}

std::uint64_t clock_setting(const char* name) {
  const char* value = value_of(name);
  if (!value) {
    return real_time_ms();
  }
  if (const auto ms = parse_clock(trimmed(value))) {
    return *ms;
  }
  malformed(name, value, "seconds since 1970 or a time such as 2025-06-01T12:00", "the real time");
  return real_time_ms();
}

// The faults EPD_SIM_FAULT makes.
constexpr std::pair<const char*, bool> kFaults[] = {{"setup", true}};

}  // namespace

std::optional<PartialModel> partial_model_named(std::string_view name) {
  return choice_named<PartialModel>(kPartialModelNames, name);
}

std::string partial_model_names() {
  return choice_names<PartialModel>(kPartialModelNames);
}

BoardSettings BoardSettings::from_environment() {
  BoardSettings s;
  // EPD_TRACE names the trace on every board; the emulator's own EPD_SIM_TRACE wins.
  s.trace_path = path_setting("EPD_SIM_TRACE");
  if (s.trace_path.empty()) {
    s.trace_path = path_setting(epdtrace::kTraceVariable);
  }
  s.speed = number_setting("EPD_SIM_SPEED", 0, kMaxSpeed, 0);
  s.out_dir = path_setting("EPD_SIM_OUT");
  s.log_path = path_setting("EPD_SIM_LOG");
  s.vcd_path = path_setting("EPD_SIM_VCD");
  s.partial =
      choice_setting<PartialModel>("EPD_SIM_PARTIAL", kPartialModelNames,
                                   kPartialModelNames[0].second, kPartialModelNames[0].first);
  s.state_path = path_setting("EPD_SIM_STATE");
  s.clock_ms = clock_setting("EPD_SIM_CLOCK");
  s.preview = flag_setting("EPD_SIM_PREVIEW", isatty(STDERR_FILENO) == 1);
  s.console = true;
  s.fail_setup = choice_setting<bool>("EPD_SIM_FAULT", kFaults, false, "no fault");
  return s;
}

}  // namespace epdsim

// The EPD_SIM_* variables: each kind of value read the same way, and a malformed one told
// in the same words and left at its default.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "sim/settings.h"

namespace {

// Sets one variable for the length of a case, all the others unset.
class Environment {
 public:
  // Clears the whole list first, so that a variable set in the shell running the tests can't
  // change a setting or add a warning to the captured text. A variable missing from the list would
  // keep its outside value.
  Environment(const char* name, const char* value) : name_(name) {
    for (const char* n : {"EPD_SIM_TRACE", "EPD_SIM_SPEED", "EPD_SIM_OUT", "EPD_SIM_LOG",
                          "EPD_SIM_VCD", "EPD_SIM_PARTIAL", "EPD_SIM_PREVIEW", "EPD_SIM_FAULT",
                          "EPD_SIM_STATE", "EPD_SIM_CLOCK"}) {
      unsetenv(n);
    }
    setenv(name, value, 1);
  }
  ~Environment() { unsetenv(name_); }
  // A copy would unset the variable when it was destroyed, while the original still relied on it.
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
};

struct Case {
  const char* name;
  const char* value;
  // A plain function pointer is enough because the lambdas in the table capture nothing.
  bool (*holds)(const epdsim::BoardSettings&);
  // Compared with everything written to standard error, final newline included, so an empty text
  // also demands silence.
  const char* warning;  // empty when the value is good
};

// Spaces around a number are dropped (" 0.5 " gives 0.5), but a path keeps them (" frames "). The
// speed rows cover the upper limit 1000, a finite value beyond it, infinity, nan, a negative and
// trailing text. The clock is held in milliseconds, so 1748779200 seconds and 12:00 UTC on 1 June
// 2025 both give 1748779200000. 30 February must be refused, not carried over into March; a
// refused clock falls back to the real time, which no row can know, so only a value above zero is
// asked for.
const Case kCases[] = {
    {"EPD_SIM_SPEED", "1", [](const auto& s) { return s.speed == 1.0; }, ""},
    {"EPD_SIM_SPEED", " 0.5 ", [](const auto& s) { return s.speed == 0.5; }, ""},
    {"EPD_SIM_SPEED", "1000", [](const auto& s) { return s.speed == 1000.0; }, ""},
    {"EPD_SIM_SPEED", "inf", [](const auto& s) { return s.speed == 0.0; },
     "epd-sim: EPD_SIM_SPEED=inf is not a number from 0 to 1000; using 0\n"},
    {"EPD_SIM_SPEED", "1e308", [](const auto& s) { return s.speed == 0.0; },
     "epd-sim: EPD_SIM_SPEED=1e308 is not a number from 0 to 1000; using 0\n"},
    {"EPD_SIM_SPEED", "nan", [](const auto& s) { return s.speed == 0.0; },
     "epd-sim: EPD_SIM_SPEED=nan is not a number from 0 to 1000; using 0\n"},
    {"EPD_SIM_SPEED", "-1", [](const auto& s) { return s.speed == 0.0; },
     "epd-sim: EPD_SIM_SPEED=-1 is not a number from 0 to 1000; using 0\n"},
    {"EPD_SIM_SPEED", "2x", [](const auto& s) { return s.speed == 0.0; },
     "epd-sim: EPD_SIM_SPEED=2x is not a number from 0 to 1000; using 0\n"},
    {"EPD_SIM_PREVIEW", "1", [](const auto& s) { return s.preview; }, ""},
    {"EPD_SIM_PREVIEW", "0", [](const auto& s) { return !s.preview; }, ""},
    {"EPD_SIM_PREVIEW", "yes", [](const auto& s) { return s.preview == false; },
     "epd-sim: EPD_SIM_PREVIEW=yes is not 0 or 1; using 0\n"},
    {"EPD_SIM_PARTIAL", "keep",
     [](const auto& s) { return s.partial == epdsim::PartialModel::kKeep; }, ""},
    {"EPD_SIM_PARTIAL", "kept",
     [](const auto& s) { return s.partial == epdsim::PartialModel::kCopy; },
     "epd-sim: EPD_SIM_PARTIAL=kept is not copy or keep; using copy\n"},
    {"EPD_SIM_FAULT", "setup", [](const auto& s) { return s.fail_setup; }, ""},
    {"EPD_SIM_FAULT", "spi", [](const auto& s) { return !s.fail_setup; },
     "epd-sim: EPD_SIM_FAULT=spi is not setup; using no fault\n"},
    {"EPD_SIM_OUT", " frames ", [](const auto& s) { return s.out_dir == " frames "; }, ""},
    {"EPD_SIM_STATE", "panel.state", [](const auto& s) { return s.state_path == "panel.state"; },
     ""},
    {"EPD_SIM_CLOCK", "1748779200", [](const auto& s) { return s.clock_ms == 1748779200000; }, ""},
    {"EPD_SIM_CLOCK", "2025-06-01T12:00:00Z",
     [](const auto& s) { return s.clock_ms == 1748779200000; }, ""},
    {"EPD_SIM_CLOCK", "2025-06-01T12:00Z",
     [](const auto& s) { return s.clock_ms == 1748779200000; }, ""},
    {"EPD_SIM_CLOCK", "2025-02-30T12:00Z", [](const auto& s) { return s.clock_ms > 0; },
     "epd-sim: EPD_SIM_CLOCK=2025-02-30T12:00Z is not seconds since 1970 or a time such as "
     "2025-06-01T12:00; using the real time\n"},
    {"EPD_SIM_CLOCK", "noon", [](const auto& s) { return s.clock_ms > 0; },
     "epd-sim: EPD_SIM_CLOCK=noon is not seconds since 1970 or a time such as 2025-06-01T12:00; "
     "using the real time\n"},
};

// A date and time without a zone is local time, as date(1) reads it.
TEST(Settings, TheClockWithoutAZoneIsLocalTime) {
  // Has to stay alive until the settings are read below, as its destructor unsets the variable.
  const Environment environment("EPD_SIM_CLOCK", "2025-06-01T12:34:56");
  std::tm tm{};
  // Years count from 1900 and months from 0, so 125 and 5 mean June 2025.
  tm.tm_year = 125;
  tm.tm_mon = 5;
  tm.tm_mday = 1;
  tm.tm_hour = 12;
  tm.tm_min = 34;
  tm.tm_sec = 56;
  // Lets mktime work out whether daylight saving applies on that date. With 0 the expected time
  // would be an hour off in zones that have summer time in June.
  tm.tm_isdst = -1;
  // mktime reads the fields in the zone of the machine, so the test holds wherever it runs. Its
  // seconds are widened to 64 bits before the conversion to milliseconds.
  EXPECT_EQ(epdsim::BoardSettings::from_environment().clock_ms,
            static_cast<std::uint64_t>(std::mktime(&tm)) * 1000);
}

TEST(Settings, EachKindOfValueIsReadAndAMalformedOneKeepsItsDefault) {
  for (const Case& c : kCases) {
    // Many rows share a variable, so a failure needs the value as well to tell which row it was.
    SCOPED_TRACE(std::string(c.name) + "=" + c.value);
    // Made anew for each row and destroyed at the end of it, so no value reaches the next row.
    const Environment environment(c.name, c.value);
    // The capture must begin before the settings are read, because that is when the warning is
    // written; fetching the text below ends it, ready for the next row.
    testing::internal::CaptureStderr();
    const epdsim::BoardSettings settings = epdsim::BoardSettings::from_environment();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.warning);
    EXPECT_TRUE(c.holds(settings));
  }
}

}  // namespace

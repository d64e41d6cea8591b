// Numbers written by hand: every value as std::to_string would write it, the rising decimal
// through small steps, carries, large jumps and falls.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "text/digits.h"

namespace {

std::string decimal(std::uint64_t value) {
  char out[24];
  return std::string(out, epdtext::put_decimal(out, value));
}

std::string signed_decimal(std::int32_t value) {
  char out[24];
  return std::string(out, epdtext::put_signed(out, value));
}

TEST(Digits, DecimalsAreWhatToStringWrites) {
  for (std::uint64_t v : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{10}, std::uint64_t{99},
                          std::uint64_t{100}, std::uint64_t{12345}, std::uint64_t{1000000000},
                          std::numeric_limits<std::uint64_t>::max()}) {
    EXPECT_EQ(decimal(v), std::to_string(v));
  }
  for (std::int32_t v : {0, 5, 10, 63, 99, 100, -1, -10, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max()}) {
    EXPECT_EQ(signed_decimal(v), std::to_string(v));
  }
  char out[2];
  epdtext::put_hex2(out, 0xA5);
  EXPECT_EQ(std::string(out, 2), "A5");
}

TEST(Digits, ARisingDecimalFollowsItsValueThroughEveryKindOfStep) {
  epdtext::RisingDecimal rising;
  std::mt19937_64 random(1220);
  std::uint64_t value = 0;
  char out[40];
  const auto check = [&](std::uint64_t v) {
    const char* end = rising.put(out, v);
    ASSERT_EQ(std::string(out, static_cast<std::size_t>(end - out)), std::to_string(v));
  };
  check(0);
  for (std::uint64_t step : {1, 9, 90, 1, 899, 62, 63}) {
    check(value += step);
  }
  for (int i = 0; i < 20000; ++i) {
    const int kind = static_cast<int>(random() % 10);
    if (kind < 6) {
      value += random() % 100;  // the clock's small steps, carries included
    } else if (kind < 9) {
      value += random() % 10'000'000'000ull;
    } else {
      value = random() % (value + 1);  // a fall
    }
    check(value);
  }
  // Steps that come again, two in turn and then a third in their place, as a clock's do.
  for (std::uint64_t step : {100, 1000, 100, 100, 1000, 4000, 100, 4000, 1000, 1000, 100}) {
    check(value += step);
  }
  // Carries past the eighth digit, from below 10^8 and from above it.
  for (std::uint64_t v :
       {99'999'998ull, 99'999'999ull, 100'000'000ull, 100'000'007ull, 199'999'999ull,
        200'000'000ull, 9'999'999'999ull, 10'000'000'000ull, 10'000'000'100ull}) {
    check(v);
  }
  check(std::numeric_limits<std::uint64_t>::max());
  check(99'999'999'999ull);
  check(100'000'000'000ull);
}

}  // namespace

// Numbers written into text by hand, for the outputs that are written at the speed of the
// disk (the trace, the waveform): no format string to read, no locale, no allocation. Each
// function writes at `out` and returns the end of what it wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace epdfile {

// "00" to "99", two characters each.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Up to 20 characters.
inline char* put_decimal(char* out, std::uint64_t value) {
  const char* kPairs = kDigitPairs;
  char digits[20];
  char* p = digits + sizeof digits;
  while (value >= 100) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (value % 100), 2);
    value /= 100;
  }
  if (value >= 10) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * value, 2);
  } else {
    *--p = static_cast<char>('0' + value);
  }
  const std::size_t n = static_cast<std::size_t>(digits + sizeof digits - p);
  std::memcpy(out, p, n);
  return out + n;
}

// Up to 11 characters.
inline char* put_signed(char* out, std::int32_t value) {
  if (value >= 0 && value < 10) {  // levels, modes and most pins: the common case
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  if (value >= 10 && value < 100) {
    std::memcpy(out, kDigitPairs + 2 * value, 2);
    return out + 2;
  }
  if (value < 0) {
    *out++ = '-';
    return put_decimal(out, 0u - static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
  }
  return put_decimal(out, static_cast<std::uint64_t>(value));
}

// Two upper-case hexadecimal digits.
inline char* put_hex2(char* out, std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out[0] = kDigits[value >> 4];
  out[1] = kDigits[value & 0xF];
  return out + 2;
}

// A number in decimal that seldom falls: each new value is written by adding the difference
// to the digits of the last, which for the small steps of a clock touches only the last few
// digits. Up to 20 characters, but `out` must have room for 20 whatever the number.
class RisingDecimal {
 public:
  RisingDecimal() { std::memset(digits_, '0', kEnd); }

  char* put(char* out, std::uint64_t value) {
    if (value < value_) {
      restart(value);
    } else {
      add(value - value_);
    }
    value_ = value;
    std::memcpy(out, digits_ + first_, kWidth);  // a fixed size copies fastest
    return out + (kEnd - first_);
  }

 private:
  static constexpr std::size_t kWidth = 20;
  static constexpr std::size_t kEnd = 2 * kWidth;  // the digits end here, right-aligned

  void restart(std::uint64_t value) {
    char text[kWidth];
    const std::size_t n = static_cast<std::size_t>(put_decimal(text, value) - text);
    std::memset(digits_, '0', kEnd);  // a carry may reach the places left of the number
    std::memcpy(digits_ + kEnd - n, text, n);
    first_ = kEnd - n;
  }
  // Digit by digit from the right, carrying; the round steps of a clock (100, 1000) skip
  // their low zeros first, and steps below 100 (the bits of a byte) go two digits at once.
  void add(std::uint64_t step) {
    if (step < 100) {
      add_small(static_cast<unsigned>(step));
      return;
    }
    std::size_t i = kEnd;
    while (step != 0 && step % 100 == 0) {
      step /= 100;
      i -= 2;
    }
    unsigned carry = 0;
    while (step != 0 || carry != 0) {
      --i;
      const unsigned digit =
          static_cast<unsigned>(digits_[i] - '0') + static_cast<unsigned>(step % 10) + carry;
      step /= 10;
      carry = digit >= 10 ? 1 : 0;
      digits_[i] = static_cast<char>('0' + digit - 10 * carry);
    }
    first_ = i < first_ ? i : first_;  // the last digit written is never a leading zero
  }

  void add_small(unsigned step) {
    const unsigned last_two = static_cast<unsigned>(digits_[kEnd - 2] - '0') * 10 +
                              static_cast<unsigned>(digits_[kEnd - 1] - '0') + step;
    std::memcpy(digits_ + kEnd - 2, kDigitPairs + 2 * (last_two % 100), 2);
    if (last_two >= 10 && first_ > kEnd - 2) {
      first_ = kEnd - 2;
    }
    for (std::size_t i = kEnd - 2; last_two >= 100;) {
      --i;
      first_ = i < first_ ? i : first_;
      if (digits_[i] != '9') {
        ++digits_[i];
        break;
      }
      digits_[i] = '0';
    }
  }

  // The digits in [first_, kEnd); the room after them lets a copy be of a fixed size.
  char digits_[kEnd + kWidth] = {};
  std::size_t first_ = kEnd - 1;
  std::uint64_t value_ = 0;
};

inline char* put_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace epdfile

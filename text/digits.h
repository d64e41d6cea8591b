// Numbers written into text by hand, for the outputs that are written at the speed of the
// disk (the trace, the waveform): no format string to read, no locale, no allocation. Each
// function writes at `out` and returns the end of what it wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace epdtext {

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

// The eight decimal digits of `value` (below 10^8) as one word, the first digit in its
// lowest byte, ready to be stored as eight characters. Built from the pair table in
// registers: digits stored one by one and then read back as a word would stall the
// processor.
inline std::uint64_t eight_digit_word(std::uint32_t value) {
  const auto pair = [](std::uint32_t n) {
    std::uint16_t two;
    std::memcpy(&two, kDigitPairs + 2 * n, 2);
    return std::uint64_t{two};
  };
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value % 10000;
  return pair(high / 100) | pair(high % 100) << 16 | pair(low / 100) << 32 | pair(low % 100) << 48;
}

// A number in decimal that seldom falls and moves in small steps, like a clock. Its last
// eight digits are kept one to a byte, the last digit in the lowest byte, so that a step is
// added to all of them in one addition whose carries run from byte to byte; the digits
// before them are kept as text, rebuilt only when a step carries past the eighth digit
// (every 0.1 s of a nanosecond clock). Up to 20 characters, but `out` must have room for
// 20 whatever the number.
class RisingDecimal {
 public:
  char* put(char* out, std::uint64_t value) {
    if (value < value_ || value - value_ >= kLowLimit - low_) {
      restart(value);
    } else {
      const auto step = static_cast<std::uint32_t>(value - value_);
      low_ += step;
      value_ = value;
      low_digits_ = add_digits(low_digits_, step_digits(step));
    }
    const std::uint64_t word = __builtin_bswap64(low_digits_) | 0x3030303030303030;
    if (high_length_ == 0) {
      // Below 10^8: the word without its leading zeros, which sit in its low bytes.
      const std::size_t n = digit_count(low_);
      const std::uint64_t digits = word >> (8 * (8 - n));
      std::memcpy(out, &digits, sizeof digits);
      return out + n;
    }
    std::memcpy(out, high_, sizeof high_);  // a fixed size copies fastest
    std::memcpy(out + high_length_, &word, sizeof word);
    return out + high_length_ + 8;
  }

 private:
  static constexpr std::uint32_t kLowLimit = 100'000'000;
  static constexpr std::uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0F;

  // `value` below 10^8, one digit to a byte, the last in the lowest byte.
  static std::uint64_t digits_of(std::uint32_t value) {
    return __builtin_bswap64(eight_digit_word(value) & kLowNibbles);
  }
  // Digit-wise sum of two such words whose sum stays below 10^8. Biased by 0xF6, a byte
  // whose digits reach 10 carries into the next byte and keeps the digit's excess over 10;
  // a byte that does not carry keeps 0xF6 plus its digit, which the bias taken back leaves.
  static std::uint64_t add_digits(std::uint64_t a, std::uint64_t b) {
    const std::uint64_t sum = a + b + 0xF6F6F6F6F6F6F6F6;
    return (sum & kLowNibbles) - ((sum >> 4) & 0x0606060606060606);
  }
  // The small steps (the bits of a byte) are split at once. A clock's larger steps come
  // again and again, often two in turn (a call's cost, a byte's time), so the digits of
  // the last two are kept.
  std::uint64_t step_digits(std::uint32_t step) {
    if (step < 100) {
      return std::uint64_t{step / 10} << 8 | step % 10;
    }
    for (const Step& kept : steps_) {
      if (kept.step == step) {
        return kept.digits;
      }
    }
    Step& oldest = steps_[oldest_];
    oldest_ ^= 1;
    oldest = {step, digits_of(step)};
    return oldest.digits;
  }
  static std::size_t digit_count(std::uint32_t below_limit) {
    return 1 + (below_limit >= 10) + (below_limit >= 100) + (below_limit >= 1000) +
           (below_limit >= 10000) + (below_limit >= 100000) + (below_limit >= 1000000) +
           (below_limit >= 10000000);
  }
  void restart(std::uint64_t value) {
    value_ = value;
    low_ = static_cast<std::uint32_t>(value % kLowLimit);
    low_digits_ = digits_of(low_);
    const std::uint64_t high = value / kLowLimit;
    high_length_ = high == 0 ? 0 : static_cast<std::size_t>(put_decimal(high_, high) - high_);
  }

  static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
                "the digit words put their first digit in the lowest byte");

  std::uint64_t value_ = 0;
  std::uint32_t low_ = 0;         // value_ modulo 10^8
  std::uint64_t low_digits_ = 0;  // low_, a digit to a byte
  struct Step {
    std::uint32_t step = 0;  // 0 is never looked up: small steps are split at once
    std::uint64_t digits = 0;
  };
  Step steps_[2];
  int oldest_ = 0;
  char high_[16] = {};  // the digits of value_ / 10^8, at most 12 (or none)
  std::size_t high_length_ = 0;
};

inline char* put_text(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace epdtext

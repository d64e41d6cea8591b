// The fuzz input read front to back: each value takes the next bytes, most significant
// first, and reads as 0 once the input is used up. Seeds can so be written by hand, one
// operation after another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace epdfuzz {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }

  template <typename T>
  T next() {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      value = value << 8 | (at_ < size_ ? data_[at_++] : 0u);
    }
    return static_cast<T>(value);
  }

  // Up to `max` bytes, ended by a zero byte (not kept) or the end of the input.
  std::string text(std::size_t max) {
    std::string out;
    while (out.size() < max && at_ < size_) {
      const char c = static_cast<char>(data_[at_++]);
      if (c == '\0') {
        break;
      }
      out.push_back(c);
    }
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace epdfuzz

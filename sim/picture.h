// What the panel shows, seen in landscape as the drawing page is laid out (the panel's
// rows across, its pixel columns down), (0, 0) at the top left. Memory row r is landscape
// x = r; memory pixel column c is landscape y = kViewHeight - 1 - c.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>

#include "panel/facts.h"

namespace epdsim {

enum class Colour : std::uint8_t {
  kWhite = EPD_INK_WHITE,
  kBlack = EPD_INK_BLACK,
  kRed = EPD_INK_RED
};

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr Rgb rgb_of(unsigned value) {
  return {static_cast<std::uint8_t>(EPD_RGB_RED(value)),
          static_cast<std::uint8_t>(EPD_RGB_GREEN(value)),
          static_cast<std::uint8_t>(EPD_RGB_BLUE(value))};
}

inline constexpr Rgb rgb(Colour colour) {
  return rgb_of(EPD_INK_RGB(static_cast<unsigned>(colour)));
}

inline constexpr int kViewWidth = EPD_LANDSCAPE_WIDTH;
inline constexpr int kViewHeight = EPD_LANDSCAPE_HEIGHT;

// One display memory: a row of EPD_ROW_BYTES bytes for each panel row, the most significant bit of
// a byte being the lowest pixel column of its byte column.
using Memory = std::array<std::uint8_t, EPD_PLANE_BYTES>;

inline bool memory_bit(const Memory& memory, int column, int row) {
  const std::uint8_t byte =
      memory[static_cast<std::size_t>(row) * EPD_ROW_BYTES + static_cast<std::size_t>(column / 8)];
  return (byte >> (7 - column % 8)) & 1;
}

// The pixel-column bits of a memory byte column that are pixels, not the row's padding.
inline constexpr std::uint8_t pixel_bits(int byte_column) {
  const int pixels = EPD_WIDTH - byte_column * 8;
  return pixels >= 8 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - pixels));
}

class Picture {
 public:
  Picture() { pixels_.fill(Colour::kWhite); }

  Colour at(int x, int y) const { return pixels_[index(x, y)]; }
  void set(int x, int y, Colour colour) { set_memory(kViewHeight - 1 - y, x, colour); }

  // The same pixels addressed by memory pixel column and row.
  Colour at_memory(int column, int row) const { return at(row, kViewHeight - 1 - column); }
  void set_memory(int column, int row, Colour colour) {
    pixels_[index(row, kViewHeight - 1 - column)] = colour;
    const std::size_t at = memory_index(column, row);
    const auto bit = static_cast<std::uint8_t>(0x80 >> (column % 8));
    black_[at] = colour == Colour::kBlack ? black_[at] | bit : black_[at] & ~bit;
    red_[at] = colour == Colour::kRed ? red_[at] | bit : red_[at] & ~bit;
  }

  // The pixels of one byte of a memory, shown black or red: a bit set for each, as the
  // memory lays its bits out. For telling whole bytes of pixels apart at once.
  std::uint8_t black_bits(int byte_column, int row) const {
    return black_[memory_index(byte_column * 8, row)];
  }
  std::uint8_t red_bits(int byte_column, int row) const {
    return red_[memory_index(byte_column * 8, row)];
  }
  // The same bits of the whole picture, in the memories' layout.
  const std::uint8_t* black_plane() const { return black_.data(); }
  const std::uint8_t* red_plane() const { return red_.data(); }

  friend bool operator==(const Picture&, const Picture&) = default;

  // Every pixel, row after row from the top: the Colour of each, one byte.
  const std::uint8_t* pixels() const {
    return reinterpret_cast<const std::uint8_t*>(pixels_.data());
  }

 private:
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * kViewWidth + static_cast<std::size_t>(x);
  }
  static std::size_t memory_index(int column, int row) {
    return static_cast<std::size_t>(row) * EPD_ROW_BYTES + static_cast<std::size_t>(column / 8);
  }
  std::array<Colour, static_cast<std::size_t>(kViewWidth) * kViewHeight> pixels_;
  // The same pixels in the memories' layout, one bit each: shown black, shown red.
  std::array<std::uint8_t, EPD_PLANE_BYTES> black_{};
  std::array<std::uint8_t, EPD_PLANE_BYTES> red_{};
};

// A rectangle of memory pixels: pixel columns and rows, first and last included.
struct Box {
  int column_first, column_last;
  int row_first, row_last;
  friend bool operator==(const Box&, const Box&) = default;
};

// A rectangle of the landscape view, first and last included.
struct LandscapeBox {
  int x_first, x_last;
  int y_first, y_last;
};

inline LandscapeBox landscape(const Box& b) {
  return {b.row_first, b.row_last, kViewHeight - 1 - b.column_last,
          kViewHeight - 1 - b.column_first};
}

// The smallest box around the pixels added to it; empty until one is.
class BoxAround {
 public:
  void add(int column, int row) {
    box_ = empty() ? Box{column, column, row, row}
                   : Box{std::min(box_.column_first, column), std::max(box_.column_last, column),
                         std::min(box_.row_first, row), std::max(box_.row_last, row)};
    ++count_;
  }
  bool empty() const { return count_ == 0; }
  long count() const { return count_; }
  const Box& box() const { return box_; }

 private:
  Box box_{};
  long count_ = 0;
};

// One mark per pixel, addressed by memory pixel column and row.
class PixelMask {
 public:
  bool at_memory(int column, int row) const { return bits_[index(column, row)]; }
  void set_memory(int column, int row) { bits_[index(column, row)] = true; }
  friend bool operator==(const PixelMask&, const PixelMask&) = default;

 private:
  static std::size_t index(int column, int row) {
    return static_cast<std::size_t>(row) * EPD_WIDTH + static_cast<std::size_t>(column);
  }
  std::bitset<static_cast<std::size_t>(EPD_WIDTH) * EPD_HEIGHT> bits_;
};

// Pixels a partial refresh left from an earlier picture: shown black where the black memory
// says white, or white where it says black. Red is never a ghost: a partial refresh cannot
// drive red, so the red of a base map stays as it was meant to.
struct Ghosts {
  PixelMask pixels;
  BoxAround around;
};

// Display mode 1: a pixel is red where its red bit is 1, else black where its black bit is
// 0, else white.
void show_memories(const Memory& black, const Memory& red, Picture& picture);

// Display mode 2: the pixels whose black bit differs from their red bit (the previous
// picture) turn black or white; every other pixel keeps what it showed. Returns the box
// around the pixels whose colour changed.
BoxAround show_changes(const Memory& black, const Memory& red, Picture& picture);

// The ghosts of a picture shown after a partial refresh, against the black memory.
Ghosts find_ghosts(const Memory& black, const Picture& picture);

}  // namespace epdsim

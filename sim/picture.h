// What the panel shows, seen in landscape as the drawing page is laid out (the panel's
// rows across, its pixel columns down), (0, 0) at the top left. Memory row r is landscape
// column r; memory pixel column c is landscape row kViewHeight - 1 - c.
#pragma once

#include <array>
#include <cstdint>

#include "panel/facts.h"

namespace epdsim {

enum class Colour : std::uint8_t { kWhite, kBlack, kRed };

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
  switch (colour) {
    case Colour::kBlack:
      return rgb_of(EPD_INK_BLACK_RGB);
    case Colour::kRed:
      return rgb_of(EPD_INK_RED_RGB);
    case Colour::kWhite:
      break;
  }
  return rgb_of(EPD_INK_WHITE_RGB);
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

class Picture {
 public:
  Picture() { pixels_.fill(Colour::kWhite); }

  Colour at(int x, int y) const { return pixels_[index(x, y)]; }
  void set(int x, int y, Colour colour) { pixels_[index(x, y)] = colour; }

  // The same pixels addressed by memory pixel column and row.
  Colour at_memory(int column, int row) const { return at(row, kViewHeight - 1 - column); }
  void set_memory(int column, int row, Colour colour) {
    set(row, kViewHeight - 1 - column, colour);
  }

  friend bool operator==(const Picture&, const Picture&) = default;

 private:
  static std::size_t index(int x, int y) {
    return static_cast<std::size_t>(y) * kViewWidth + static_cast<std::size_t>(x);
  }
  std::array<Colour, static_cast<std::size_t>(kViewWidth) * kViewHeight> pixels_;
};

// Display mode 1: a pixel is red where its red bit is 1, else black where its black bit is
// 0, else white.
void show_memories(const Memory& black, const Memory& red, Picture& picture);

// Display mode 2: the pixels whose black bit differs from their red bit (the previous
// picture) turn black or white; every other pixel keeps what it showed.
void show_changes(const Memory& black, const Memory& red, Picture& picture);

}  // namespace epdsim

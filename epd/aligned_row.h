// A picture row as the full and fast initialisations take it: the row's padding bits first
// (all 1), then its pixel columns 0 to 121, so that pixel column c lies at the panel's
// column c + EPD_ROW_PADDING. The driver's aligned transfers send rows so, and partial
// windows over such a picture send the same bytes.
#pragma once

#include <cstdint>

#include "panel/facts.h"

namespace epd {

// The padding bits that lead an aligned row, as the high bits of its first byte (0xFC).
inline constexpr std::uint8_t kAlignFill = static_cast<std::uint8_t>(0xFF << (8 - EPD_ROW_PADDING));

// Byte j of the row shifted by the padding, with 0 bits where the padding goes: what lies in
// byte column j of an aligned row.
inline std::uint8_t shifted_byte(const std::uint8_t* row, unsigned j) {
  const unsigned next = row[j] >> EPD_ROW_PADDING;
  return static_cast<std::uint8_t>(j == 0 ? next : row[j - 1] << (8 - EPD_ROW_PADDING) | next);
}

// Byte j of the aligned row: six 1 bits, then pixel columns 0 to 121 of the picture row.
inline std::uint8_t aligned_byte(const std::uint8_t* row, unsigned j) {
  return j == 0 ? static_cast<std::uint8_t>(kAlignFill | shifted_byte(row, 0))
                : shifted_byte(row, j);
}

}  // namespace epd

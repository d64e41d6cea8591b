// Where a picture changed, in the bytes a partial refresh sends, and the windows that cover
// those bytes with the fewest transfers.
//
// The panel takes its 122-pixel axis in whole bytes, and a picture lies there after its
// padding bits (epd/aligned_row.h): byte column j of an aligned row holds picture columns
// 8 j - 6 to 8 j + 1. A window covers whole byte columns of whole rows.
#pragma once

#include <array>
#include <cstdint>

#include "epd/refresh_policy.h"
#include "panel/facts.h"

namespace epd {

// For each row, a bit for each byte column of the aligned row that must be rewritten
// (bit j: byte column j).
using ChangedBytes = std::array<std::uint16_t, EPD_HEIGHT>;

// Rows and byte columns, first and last included.
struct ByteBox {
  int row_first, row_last;
  int byte_first, byte_last;

  int rows() const { return row_last - row_first + 1; }
  int bytes() const { return byte_last - byte_first + 1; }
  friend bool operator==(const ByteBox&, const ByteBox&) = default;
};

// The transfers a window costs in one memory: its addressing commands with their data
// (the X and Y windows and start addresses), the memory write command, and its bytes.
long window_cost(const ByteBox& box);

struct Cover {
  int count = 0;
  std::array<ByteBox, EPD_MAX_WINDOWS> boxes{};
};

// At most `most` windows (1 to EPD_MAX_WINDOWS) that cover every changed byte: one around
// them all, split along a row or a byte column wherever the two parts, each shrunk to its
// changes, cost fewer transfers than the whole, the split that saves most first. None when
// nothing changed.
Cover cover_changes(const ChangedBytes& changed, int most);

}  // namespace epd

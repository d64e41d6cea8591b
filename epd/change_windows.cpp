#include "epd/change_windows.h"

#include <algorithm>

namespace epd {
namespace {

// A command byte and its data for each of the X window (2), the Y window (4), the X start
// (1) and the Y start (2), and the memory write command: 14 transfers before the bytes.
constexpr long kWindowAddressing = (1 + 2) + (1 + 4) + (1 + 1) + (1 + 2) + 1;

constexpr std::uint16_t byte_mask(int first, int last) {
  return static_cast<std::uint16_t>(((1u << (last + 1)) - 1) & ~((1u << first) - 1));
}

// The box shrunk to the changed bytes within it, or false when there are none.
bool shrink(const ChangedBytes& changed, ByteBox box, ByteBox& out) {
  const std::uint16_t mask = byte_mask(box.byte_first, box.byte_last);
  int first = -1;
  int last = -1;
  unsigned columns = 0;
  for (int row = box.row_first; row <= box.row_last; ++row) {
    const unsigned bits = changed[static_cast<std::size_t>(row)] & mask;
    if (bits != 0) {
      first = first < 0 ? row : first;
      last = row;
      columns |= bits;
    }
  }
  if (first < 0) {
    return false;
  }
  out = {first, last, __builtin_ctz(columns), 31 - __builtin_clz(columns)};
  return true;
}

// A box with its best split: the two parts, and what they save against the whole.
struct Candidate {
  ByteBox box;
  ByteBox parts[2];
  long saving = 0;  // 0: no split saves anything
};

void consider(Candidate& c, const ByteBox& a, const ByteBox& b) {
  const long saving = window_cost(c.box) - window_cost(a) - window_cost(b);
  if (saving > c.saving) {
    c.parts[0] = a;
    c.parts[1] = b;
    c.saving = saving;
  }
}

// The rows from `first` on, up to each row of the box, shrunk: running from the top for the
// upper parts of row splits, from the bottom for the lower parts.
struct Running {
  int changed_first = -1;  // the nearest changed row to where the run began
  int changed_last = -1;   // the farthest, up to this row
  unsigned columns = 0;
};

ByteBox box_of(const Running& r) {
  const int a = std::min(r.changed_first, r.changed_last);
  const int b = std::max(r.changed_first, r.changed_last);
  return {a, b, __builtin_ctz(r.columns), 31 - __builtin_clz(r.columns)};
}

void run_over(Running& r, int row, unsigned bits) {
  if (bits != 0) {
    r.changed_first = r.changed_first < 0 ? row : r.changed_first;
    r.changed_last = row;
    r.columns |= bits;
  }
}

// Every split between two rows and between two byte columns of a shrunk box. Its first and
// last rows, and its first and last byte columns, hold changes, so both parts of every
// split do.
Candidate candidate(const ChangedBytes& changed, const ByteBox& box) {
  Candidate c{box, {}, 0};
  const std::uint16_t mask = byte_mask(box.byte_first, box.byte_last);
  std::array<Running, EPD_HEIGHT> below{};  // the rows from row + 1 to the bottom
  Running from_bottom;
  for (int row = box.row_last; row > box.row_first; --row) {
    run_over(from_bottom, row, changed[static_cast<std::size_t>(row)] & mask);
    below[static_cast<std::size_t>(row - 1)] = from_bottom;
  }
  Running from_top;
  for (int row = box.row_first; row < box.row_last; ++row) {
    run_over(from_top, row, changed[static_cast<std::size_t>(row)] & mask);
    consider(c, box_of(from_top), box_of(below[static_cast<std::size_t>(row)]));
  }
  for (int byte = box.byte_first; byte < box.byte_last; ++byte) {
    ByteBox left;
    ByteBox right;
    if (shrink(changed, {box.row_first, box.row_last, box.byte_first, byte}, left) &&
        shrink(changed, {box.row_first, box.row_last, byte + 1, box.byte_last}, right)) {
      consider(c, left, right);
    }
  }
  return c;
}

}  // namespace

long window_cost(const ByteBox& box) {
  return kWindowAddressing + static_cast<long>(box.rows()) * box.bytes();
}

Cover cover_changes(const ChangedBytes& changed, int most) {
  most = std::clamp(most, 1, EPD_MAX_WINDOWS);
  std::array<Candidate, EPD_MAX_WINDOWS> candidates{};
  int count = 0;
  ByteBox all;
  if (shrink(changed, {0, EPD_HEIGHT - 1, 0, EPD_ROW_BYTES - 1}, all)) {
    candidates[0] = candidate(changed, all);
    count = 1;
  }
  while (count > 0 && count < most) {
    Candidate* best = std::max_element(
        candidates.begin(), candidates.begin() + count,
        [](const Candidate& a, const Candidate& b) { return a.saving < b.saving; });
    if (best->saving == 0) {
      break;
    }
    const ByteBox second = best->parts[1];
    *best = candidate(changed, best->parts[0]);
    candidates[static_cast<std::size_t>(count++)] = candidate(changed, second);
  }
  Cover cover;
  cover.count = count;
  for (int i = 0; i < count; ++i) {
    cover.boxes[static_cast<std::size_t>(i)] = candidates[static_cast<std::size_t>(i)].box;
  }
  // In the order of the rows, then of the byte columns: the order a log reads best in.
  std::sort(
      cover.boxes.begin(), cover.boxes.begin() + count, [](const ByteBox& a, const ByteBox& b) {
        return a.row_first != b.row_first ? a.row_first < b.row_first : a.byte_first < b.byte_first;
      });
  return cover;
}

}  // namespace epd

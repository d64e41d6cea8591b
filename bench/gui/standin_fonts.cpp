// Stand-in fonts for the page benchmark while the real ones are not built: the real
// records' sizes, with glyphs of pseudo-random ink covering about a third of each cell.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fonts/fonts.h"

namespace {

template <std::size_t N>
constexpr std::array<uint8_t, N> StandInTable(int width, int height) {
  std::array<uint8_t, N> table{};
  const int row_bytes = (width + 7) / 8;
  uint32_t state = 12345;
  for (int glyph = 1; glyph < 95; ++glyph) {  // glyph 0, the space, stays blank
    for (int row = 0; row < height; ++row) {
      for (int column = 0; column < width; ++column) {
        state = state * 1103515245u + 12345u;
        if ((state >> 16) % 3 == 0) {
          table[(glyph * height + row) * row_bytes + column / 8] |=
              static_cast<uint8_t>(0x80 >> (column % 8));
        }
      }
    }
  }
  return table;
}

constexpr auto kTable8 = StandInTable<760>(5, 8);
constexpr auto kTable12 = StandInTable<1140>(7, 12);
constexpr auto kTable16 = StandInTable<3040>(11, 16);
constexpr auto kTable20 = StandInTable<3800>(14, 20);
constexpr auto kTable24 = StandInTable<6840>(17, 24);

}  // namespace

extern "C" {
const FontRecord Font8 = {kTable8.data(), 5, 8};
const FontRecord Font12 = {kTable12.data(), 7, 12};
const FontRecord Font16 = {kTable16.data(), 11, 16};
const FontRecord Font20 = {kTable20.data(), 14, 20};
const FontRecord Font24 = {kTable24.data(), 17, 24};
}

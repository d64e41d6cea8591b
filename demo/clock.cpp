/*
 * Turns four clock digits into the five window records that a partial refresh takes. Each record
 * pairs a fixed place with a pointer into the constant glyph tables, so no picture bytes are
 * copied.
 */
#include "demo/clock.h"

#include <cstdint>

#include "demo/pictures/pictures.h"

namespace {

// A multiple of 8, as the driver addresses whole bytes: 40 / 8 is byte column 5.
constexpr std::uint32_t kClockX = 40;
// Where each window's y_start lies, in the order of the windows.
constexpr std::uint32_t kWindowY[DEMO_CLOCK_WINDOWS] = {188, 156, 114, 74, 42};
// 32 * 64 / 8 = 256 bytes, the stride between digits in Num.
constexpr std::uint32_t kGlyphBytes = DEMO_CLOCK_GLYPH_ROWS * DEMO_CLOCK_GLYPH_COLUMNS / 8;

// The value must be 0 to 9, as nothing checks it: 3 gives byte 768, while 10 would point past the
// table.
const unsigned char* digit(std::uint8_t value) {
  return Num + kGlyphBytes * value;
}

}  // namespace

void demo_clock_windows(uint8_t minute_tens, uint8_t minute_units, uint8_t second_tens,
                        uint8_t second_units, EPD_Window windows[DEMO_CLOCK_WINDOWS]) {
  // Same order as kWindowY, since the loop pairs the two by index.
  const unsigned char* const glyphs[DEMO_CLOCK_WINDOWS] = {digit(second_units), digit(second_tens),
                                                           gImage_numdot, digit(minute_units),
                                                           digit(minute_tens)};
  for (int w = 0; w < DEMO_CLOCK_WINDOWS; ++w) {
    windows[w] = {kClockX, kWindowY[w], glyphs[w]};
  }
}

#include "sim/picture.h"

#include <cstring>

namespace epdsim {

void show_memories(const Memory& black, const Memory& red, Picture& picture) {
  for (int row = 0; row < EPD_HEIGHT; ++row) {
    for (int column = 0; column < EPD_WIDTH; ++column) {
      Colour colour = Colour::kWhite;
      if (memory_bit(red, column, row)) {
        colour = Colour::kRed;
      } else if (!memory_bit(black, column, row)) {
        colour = Colour::kBlack;
      }
      picture.set_memory(column, row, colour);
    }
  }
}

namespace {

std::uint64_t word_at(const std::uint8_t* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// The pixel bits of eight bytes of a memory row from `first` on, as a word loaded from them.
constexpr std::uint64_t pixel_word(int first) {
  std::uint64_t word = 0;
  for (int i = 0; i < 8; ++i) {
    word |= std::uint64_t{pixel_bits(first + i)} << (8 * i);
  }
  return word;
}

constexpr std::uint64_t kPixelWords[EPD_ROW_BYTES / 8] = {pixel_word(0), pixel_word(8)};

// Calls `each(byte, row, bits)` for each byte of a memory whose bits `of(at)` gives, eight
// bytes at a time: a word of eight bytes with no bit set is passed over at once.
template <typename Bits, typename Each>
void for_each_byte(Bits of, Each each) {
  for (std::size_t at = 0; at < EPD_PLANE_BYTES; at += 8) {
    const std::uint64_t word = of(at) & kPixelWords[at % EPD_ROW_BYTES / 8];
    for (int i = 0; word != 0 && i < 8; ++i) {
      if (const auto bits = static_cast<std::uint8_t>(word >> (8 * i))) {
        const std::size_t byte_at = at + static_cast<std::size_t>(i);
        each(static_cast<int>(byte_at % EPD_ROW_BYTES), static_cast<int>(byte_at / EPD_ROW_BYTES),
             bits);
      }
    }
  }
}

}  // namespace

BoxAround show_changes(const Memory& black, const Memory& red, Picture& picture) {
  BoxAround changed;
  const auto driven = [&](std::size_t at) {
    return word_at(black.data() + at) ^ word_at(red.data() + at);
  };
  for_each_byte(driven, [&](int byte, int row, std::uint8_t bits) {
    // A driven pixel turns black where its black bit is 0, else white: it changes where it
    // showed red, or black against white.
    const auto to_black = static_cast<std::uint8_t>(~black[row * EPD_ROW_BYTES + byte] & bits);
    const auto changes = static_cast<std::uint8_t>(
        bits & (picture.red_bits(byte, row) | (picture.black_bits(byte, row) ^ to_black)));
    for (int bit = 0; bit < 8; ++bit) {
      if (changes & (0x80 >> bit)) {
        const int column = byte * 8 + bit;
        picture.set_memory(column, row, to_black & (0x80 >> bit) ? Colour::kBlack : Colour::kWhite);
        changed.add(column, row);
      }
    }
  });
  return changed;
}

Ghosts find_ghosts(const Memory& black, const Picture& picture) {
  Ghosts ghosts;
  // Not red, and shown black where the memory says white or the other way.
  const auto ghost = [&](std::size_t at) {
    return ~word_at(picture.red_plane() + at) &
           (word_at(picture.black_plane() + at) ^ ~word_at(black.data() + at));
  };
  for_each_byte(ghost, [&](int byte, int row, std::uint8_t bits) {
    for (int bit = 0; bit < 8; ++bit) {
      if (bits & (0x80 >> bit)) {
        ghosts.pixels.set_memory(byte * 8 + bit, row);
        ghosts.around.add(byte * 8 + bit, row);
      }
    }
  });
  return ghosts;
}

}  // namespace epdsim

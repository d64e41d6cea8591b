/*
 * Spells one byte as the text of a C literal.
 */
#include "csource/c_table.h"

#include <cstdio>

namespace epdsrc {

std::string hex_byte(std::uint8_t value) {
  // Room for four characters and the terminating null: 10 gives "0x0A".
  char text[5];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

}  // namespace epdsrc

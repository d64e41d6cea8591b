// Writing byte tables as C source: the converter's pictures and the font generator's fonts
// spell their bytes the same way.
#pragma once

#include <cstdint>
#include <string>

namespace epdsrc {

// "0x0A": a byte as a C hexadecimal literal, upper-case digits.
std::string hex_byte(std::uint8_t value);

}  // namespace epdsrc

// JPEG files made here, as a phone or a camera makes them: for the converter's benchmark and
// its tests, so that no sample picture has to come from elsewhere.
#pragma once

#include <cstdint>
#include <vector>

namespace epdbench {

// 8-bit RGB pixels, row after row, as a baseline JPEG of `quality` (1 to 100). `subsampled`
// halves the colour's resolution both ways, as cameras do; without it colours keep every
// pixel. An `orientation` of 1 to 8 goes into an EXIF block, as a camera writes it: the
// pixels are stored as they are, and the tag says how to turn them to be seen.
std::vector<std::uint8_t> encode_jpeg(int width, int height, const std::uint8_t* rgb, int quality,
                                      bool subsampled = false, int orientation = 0);

}  // namespace epdbench

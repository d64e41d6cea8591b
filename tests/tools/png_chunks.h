// PNG files put together chunk by chunk, so that a test can damage exactly one part of a
// file: a chunk's data, its checksum, or the pixel data behind a header.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace epdtest {

using Bytes = std::vector<std::uint8_t>;

struct Chunk {
  std::string type;  // four letters, such as "IHDR"
  Bytes data;
  bool bad_crc = false;  // store a checksum that does not match the chunk
};

// The signature and the chunks, each framed with its length and checksum.
Bytes png_file(const std::vector<Chunk>& chunks);

// The header chunk's data: size, bit depth and colour type, no interlacing.
Bytes header_data(std::uint32_t width, std::uint32_t height, int bit_depth, int color_type);
// `rows` rows of `row_bytes` bytes of `fill`, each after its filter byte 0 (none), as they
// are before compression.
Bytes plain_rows(std::uint32_t rows, std::size_t row_bytes, std::uint8_t fill);
// Rows as plain_rows gives them, compressed into the data of an IDAT chunk.
Bytes pixel_data(const Bytes& rows);

}  // namespace epdtest

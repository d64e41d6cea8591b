/*
 * Builds PNG bytes by hand: header_data gives the IHDR fields, plain_rows and then pixel_data the
 * compressed rows, and png_file frames such chunks in the order given, checking none of them.
 */
#include "tests/tools/png_chunks.h"

#include <zlib.h>

#include <stdexcept>

namespace epdtest {
namespace {

constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void put_u32(Bytes& out, std::uint32_t value) {
  // PNG stores its integers with the high byte first.
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

}  // namespace

Bytes png_file(const std::vector<Chunk>& chunks) {
  Bytes out(std::begin(kSignature), std::end(kSignature));
  for (const Chunk& chunk : chunks) {
    put_u32(out, static_cast<std::uint32_t>(chunk.data.size()));
    // The checksum covers the type and the data but not the length, so it starts here.
    const std::size_t typed = out.size();
    out.insert(out.end(), chunk.type.begin(), chunk.type.end());
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, out.data() + typed, static_cast<uInt>(out.size() - typed)));
    // Flipping one bit is enough to make the checksum wrong whatever its value.
    put_u32(out, chunk.bad_crc ? crc ^ 1u : crc);
  }
  return out;
}

Bytes header_data(std::uint32_t width, std::uint32_t height, int bit_depth, int color_type) {
  Bytes data;
  put_u32(data, width);
  put_u32(data, height);
  // The three zeros are the compression method, the filter method and no interlacing.
  data.insert(data.end(), {static_cast<std::uint8_t>(bit_depth),
                           static_cast<std::uint8_t>(color_type), 0, 0, 0});
  return data;
}

Bytes plain_rows(std::uint32_t rows, std::size_t row_bytes, std::uint8_t fill) {
  Bytes raw;
  for (std::uint32_t r = 0; r < rows; ++r) {
    raw.push_back(0);
    raw.insert(raw.end(), row_bytes, fill);
  }
  return raw;
}

Bytes pixel_data(const Bytes& rows) {
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  Bytes out(size);
  if (compress(out.data(), &size, rows.data(), static_cast<uLong>(rows.size())) != Z_OK) {
    throw std::runtime_error("cannot compress");
  }
  // compress has set size to the bytes really used; the rest of the worst-case buffer is dropped.
  out.resize(size);
  return out;
}

}  // namespace epdtest

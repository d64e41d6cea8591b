// Writing JPEG files through libjpeg, into memory.
#include "bench/image/jpeg_file.h"

#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>  // after <cstdio>, which it needs

namespace epdbench {
namespace {

// An EXIF block of one entry: "Exif", two zeros, a big-endian TIFF header and a directory
// holding the orientation tag (0x0112, a SHORT).
std::vector<std::uint8_t> exif_block(int orientation) {
  return {'E',  'x',  'i', 'f', 0, 0, 'M', 'M', 0, 42,
          0,    0,    0,   8,  // header, directory at 8
          0,    1,             // one entry
          0x01, 0x12, 0,   3,   0, 0, 0,   1,   0, static_cast<std::uint8_t>(orientation),
          0,    0,    0,   0,   0, 0};  // no next directory
}

}  // namespace

std::vector<std::uint8_t> encode_jpeg(int width, int height, const std::uint8_t* rgb, int quality,
                                      bool subsampled, int orientation) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);  // a fault here is a fault of the caller: it exits
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (!subsampled) {
    for (int c = 0; c < 3; ++c) {
      info.comp_info[c].h_samp_factor = 1;
      info.comp_info[c].v_samp_factor = 1;
    }
  }
  jpeg_start_compress(&info, TRUE);
  if (orientation != 0) {
    const std::vector<std::uint8_t> exif = exif_block(orientation);
    jpeg_write_marker(&info, JPEG_APP0 + 1, exif.data(), static_cast<unsigned>(exif.size()));
  }
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(rgb + static_cast<std::size_t>(info.next_scanline) * 3 *
                                                  static_cast<std::size_t>(width));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace epdbench

/*
 * Writes test pictures as PNG files and reads results back. Pictures come from rgb_png or
 * marked_png, or are filled in by a test, and write_png packs their 16-bit samples to the stored
 * depth before handing the rows to libpng. The order in write_png matters: optional chunks and
 * settings come first, then the info, the rows and the end. read_rgb goes the other way through
 * libpng's simplified interface, while read_bytes and write_bytes move raw bytes without looking
 * at them.
 */
#include "tests/tools/png_files.h"

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace epdtest {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Owns libpng's write and info structs together, so that leaving write_png by return or by
// exception frees both.
struct PngWriter {
  png_structp png = nullptr;
  png_infop info = nullptr;
  PngWriter() {
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    info = png_create_info_struct(png);
  }
  ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

// Packs row y as PNG stores it. The samples must already fit the bit depth, since a larger value
// would spill into its neighbour's bits.
std::vector<png_byte> packed_row(const PngPicture& picture, int y) {
  const int per_pixel = channels(picture.color_type);
  const std::size_t count = static_cast<std::size_t>(picture.width) * per_pixel;
  const std::uint16_t* samples = picture.samples.data() + count * y;
  std::vector<png_byte> row;
  if (picture.bit_depth == 16) {
    for (std::size_t i = 0; i < count; ++i) {
      // 16-bit samples are stored high byte first, whatever the machine's own order.
      row.push_back(static_cast<png_byte>(samples[i] >> 8));
      row.push_back(static_cast<png_byte>(samples[i] & 0xFF));
    }
    return row;
  }
  // Depths below 8 pack several samples into a byte, the first in the high bits.
  const int depth = picture.bit_depth;
  // Rounded up to whole bytes: 5 samples of 2 bits take (10 + 7) / 8 = 2 bytes, the unused low
  // bits staying 0.
  row.assign((count * depth + 7) / 8, 0);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t bit = i * depth;
    // At depth 2, sample 1 starts at bit 2 and shifts by 8 - 2 - 2 = 4, into bits 5 and 4. At
    // depth 8 the shift is 0.
    const int shift = 8 - depth - static_cast<int>(bit % 8);
    row[bit / 8] = static_cast<png_byte>(row[bit / 8] | samples[i] << shift);
  }
  return row;
}

}  // namespace

int channels(int color_type) {
  switch (color_type) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
      return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      return 2;
    case PNG_COLOR_TYPE_RGB:
      return 3;
    default:
      return 4;
  }
}

void write_png(const std::filesystem::path& path, const PngPicture& picture) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file) {
    throw std::runtime_error("cannot write " + path.string());
  }
  // Declared after the file, so it is destroyed before the file is closed.
  PngWriter w;
  if (setjmp(png_jmpbuf(w.png))) {
    throw std::runtime_error("libpng failed writing " + path.string());
  }
  png_init_io(w.png, file.get());
  png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(picture.width),
               static_cast<png_uint_32>(picture.height), picture.bit_depth, picture.color_type,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!picture.palette.empty()) {
    png_set_PLTE(w.png, w.info, picture.palette.data(), static_cast<int>(picture.palette.size()));
  }
  if (!picture.palette_alpha.empty()) {
    png_set_tRNS(w.png, w.info, picture.palette_alpha.data(),
                 static_cast<int>(picture.palette_alpha.size()), nullptr);
  }
  if (!picture.transparent.empty()) {
    png_color_16 clear{};
    // A grey picture's colour is read from gray and an RGB one's from red, green and blue, so the
    // first sample goes to both; a grey picture gives no more and the others stay 0.
    clear.gray = clear.red = picture.transparent[0];
    clear.green = picture.transparent.size() > 1 ? picture.transparent[1] : 0;
    clear.blue = picture.transparent.size() > 2 ? picture.transparent[2] : 0;
    png_set_tRNS(w.png, w.info, nullptr, 0, &clear);
  }
  if (picture.gamma > 0) {
    png_set_gAMA(w.png, w.info, picture.gamma);
  }
  // Filter 0 is a real choice (none), so only a negative value leaves it to libpng.
  if (picture.filter >= 0) {
    png_set_filter(w.png, PNG_FILTER_TYPE_BASE, picture.filter);
  }
  if (picture.idat_bytes > 0) {
    png_set_compression_buffer_size(w.png, picture.idat_bytes);
  }
  // Writes the chunks that precede the pixels, so the palette, transparency and gamma must be set
  // by now.
  png_write_info(w.png, w.info);
  std::vector<std::vector<png_byte>> rows;
  for (int y = 0; y < picture.height; ++y) {
    rows.push_back(packed_row(picture, y));
  }
  // Each pass of an interlaced picture takes every row again.
  const int passes = picture.interlaced ? png_set_interlace_handling(w.png) : 1;
  // Adam7 makes seven passes; libpng picks from each full row the pixels that belong to the pass.
  for (int pass = 0; pass < passes; ++pass) {
    for (std::vector<png_byte>& row : rows) {
      png_write_row(w.png, row.data());
    }
  }
  // Set only after png_write_info, or the text would land before the pixels. png_write_end then
  // writes it because it is given the info struct; with nullptr it writes no such chunk.
  if (picture.text_at_end) {
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("written after the pixels");
    png_set_text(w.png, w.info, &text, 1);
  }
  png_write_end(w.png, picture.text_at_end ? w.info : nullptr);
}

PngPicture rgb_png(int width, int height, const std::function<Rgb(int x, int y)>& colour) {
  PngPicture picture{width, height, PNG_COLOR_TYPE_RGB, 8, {}, {}, {}};
  picture.samples.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb c = colour(x, y);
      picture.samples.insert(picture.samples.end(), {c.r, c.g, c.b});
    }
  }
  return picture;
}

PngPicture marked_png(int width, int height, Rgb background, int x, int y, Rgb mark) {
  // Capturing by reference is enough, as rgb_png calls this for each pixel before it returns.
  return rgb_png(width, height,
                 [&](int px, int py) { return px == x && py == y ? mark : background; });
}

RgbPicture read_rgb(const std::filesystem::path& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    return {};
  }
  // Must be set before PNG_IMAGE_SIZE, which works out the buffer from it. Having no alpha, this
  // format makes libpng composite on the background passed below.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  const png_color white{255, 255, 255};
  // Stride 0 means rows without padding, which lets the loop below step three bytes per pixel
  // straight through.
  if (!png_image_finish_read(&image, &white, bytes.data(), 0, nullptr)) {
    return {};
  }
  RgbPicture out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3) {
    out.pixels.push_back({bytes[i], bytes[i + 1], bytes[i + 2]});
  }
  return out;
}

std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Stream buffer iterators skip no whitespace, so binary data comes through whole. A file that
  // cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

}  // namespace epdtest

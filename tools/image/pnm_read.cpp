// Binary PNM: P4 (one bit a pixel, 1 black), P5 (grey) and P6 (RGB), with a maxval up to
// 65535 (two bytes a sample, most significant first, above 255). Samples are taken as sRGB.
#include <cctype>

#include "tools/image/picture_read.h"

namespace epdimg {
namespace {

ImageError corrupt(const std::string& what) {
  return ImageError("corrupt PNM file (" + what + ")");
}

// The header's fields: numbers apart by white space, with comments from '#' to the end of
// the line.
class HeaderReader {
 public:
  explicit HeaderReader(ByteSource& source) : source_(source) {}

  int next_byte() {
    std::uint8_t c = 0;
    return source_.read(&c, 1) == 1 ? c : -1;
  }
  std::uint32_t number(const char* what) {
    int c = next_byte();
    while (c == '#' || std::isspace(c)) {
      if (c == '#') {
        while (c != '\n' && c != '\r' && c != -1) {
          c = next_byte();
        }
      }
      c = next_byte();
    }
    if (c == -1) {
      throw ImageError("truncated PNM file (it ends in its header)");
    }
    if (!std::isdigit(c)) {
      throw corrupt(std::string("no ") + what + " in the header");
    }
    std::uint64_t value = 0;
    while (std::isdigit(c)) {
      value = value * 10 + static_cast<unsigned>(c - '0');
      if (value > 0xFFFFFFFFu) {
        throw corrupt(std::string("the ") + what + " is too large");
      }
      c = next_byte();
    }
    // One white space character ends a number; after the last one the samples begin.
    if (!std::isspace(c)) {
      throw corrupt(std::string("the ") + what + " is not followed by white space");
    }
    return static_cast<std::uint32_t>(value);
  }

 private:
  ByteSource& source_;
};

// A P4 row: each bit a pixel, the most significant first; 1 is black.
void unpack_bits(const std::uint8_t* row, int width, std::uint8_t* out) {
  for (int x = 0; x < width; ++x) {
    out[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 1;
  }
}

}  // namespace

void read_pnm_rows(Input& input, RowSink& sink) {
  InputStream stream(input);
  HeaderReader header(stream);
  std::uint8_t magic[2] = {};
  stream.read(magic, 2);
  const char kind = static_cast<char>(magic[1]);
  if (kind != '4' && kind != '5' && kind != '6') {
    throw ImageError(std::string("a PNM file of kind P") + kind +
                     " is not read: give a binary one (P4, P5 or P6)");
  }
  const std::uint32_t width = header.number("width");
  const std::uint32_t height = header.number("height");
  const std::uint32_t max_value = kind == '4' ? 1 : header.number("maxval");
  if (max_value == 0 || max_value > 65535) {
    throw corrupt("maxval " + std::to_string(max_value) + " is not from 1 to 65535");
  }
  check_pixel_count(width, height);

  RowForm form;
  form.layout = kind == '6' ? RowForm::Layout::kRgb : RowForm::Layout::kGrey;
  form.bit_depth = max_value > 255 ? 16 : 8;
  form.max_value = static_cast<int>(max_value);
  form.width = static_cast<int>(width);
  const RowDecoder decoder(form);
  const std::size_t samples = std::size_t{width} * (kind == '6' ? 3 : 1);
  const std::size_t row_bytes = kind == '4' ? (width + 7) / 8 : samples * (form.bit_depth / 8);
  std::vector<std::uint8_t> row(row_bytes);
  std::vector<std::uint8_t> bits(kind == '4' ? width : 0);

  sink.begin({static_cast<int>(width), static_cast<int>(height), {}});
  for (std::uint32_t y = 0; y < height; ++y) {
    if (stream.read(row.data(), row.size()) < row.size()) {
      throw ImageError("truncated PNM file (it ends before its last row)");
    }
    const std::uint8_t* samples_of_row = row.data();
    if (kind == '4') {
      unpack_bits(row.data(), form.width, bits.data());
      samples_of_row = bits.data();
    } else {
      for (std::size_t i = 0; i < samples; ++i) {
        const unsigned v = form.bit_depth == 16 ? row[2 * i] << 8 | row[2 * i + 1] : row[i];
        if (v > max_value) {
          throw corrupt("a sample of " + std::to_string(v) + " above the maxval " +
                        std::to_string(max_value));
        }
      }
    }
    decoder.decode(samples_of_row, sink.next_row());
    sink.take_row();
  }
}

}  // namespace epdimg

// Reading any PNG into linear light, and encoding previews.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <fstream>

#include "png/png_writer.h"
#include "tools/image/image.h"

namespace epdimg {
namespace {

// Pictures larger than this are refused before any pixel memory is taken: a tiny file can
// claim a huge size.
constexpr std::uint64_t kMaxPixels = 40'000'000;
constexpr std::uint64_t kMaxFileBytes = 256u << 20;
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkFrameBytes = 12;  // length, type and CRC around the data

// Frees libpng's reader state however reading ends.
class PngReader {
 public:
  PngReader() {
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngReader() { png_image_free(&image_); }
  PngReader(const PngReader&) = delete;
  PngReader& operator=(const PngReader&) = delete;

  png_image& image() { return image_; }

 private:
  png_image image_;
};

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    throw ImageError("no such file");
  }
  if (status.type() == std::filesystem::file_type::directory) {
    throw ImageError("is a directory, not a PNG file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw ImageError(std::string("cannot open: ") + std::strerror(errno));
  }
  std::vector<std::uint8_t> bytes;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    if (bytes.size() + static_cast<std::size_t>(in.gcount()) > kMaxFileBytes) {
      throw ImageError("file too large to be a picture for the panel");
    }
    bytes.insert(bytes.end(), buffer, buffer + in.gcount());
  }
  if (in.bad()) {
    throw ImageError(std::string("cannot read: ") + std::strerror(errno));
  }
  return bytes;
}

std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void check_signature(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kSignatureBytes || png_sig_cmp(bytes.data(), 0, kSignatureBytes) != 0) {
    throw ImageError("not a PNG file");
  }
}

// libpng stops once it has the pixels, so a file cut after them would pass unnoticed:
// walk the chunks to the end chunk first.
void check_complete(const std::vector<std::uint8_t>& bytes) {
  std::size_t at = kSignatureBytes;
  while (bytes.size() - at >= kChunkFrameBytes) {
    const std::uint64_t length = big_endian(&bytes[at]);
    if (length + kChunkFrameBytes > bytes.size() - at) {
      break;
    }
    if (std::memcmp(&bytes[at + 4], "IEND", 4) == 0) {
      return;
    }
    at += kChunkFrameBytes + length;
  }
  throw ImageError("truncated PNG file (it ends before its end chunk)");
}

ImageError corrupt(const std::string& what) {
  return ImageError("corrupt PNG file (" + what + ")");
}

// libpng's full reader, for the damage that its simplified one lets pass: that one stops at
// the last row, so a bad end chunk or a bad checksum after the pixels goes unseen; it takes
// warnings (a transparency chunk longer than the palette, more data than the rows hold) as
// no fault; and neither checks palette indices against the palette. This one reads every
// chunk to the end one, counts every warning as a fault, and checks every index.
//
// libpng reports errors by a long jump: each step that calls it sets its own jump target
// and holds no object with a destructor past it.
class StrictReader {
 public:
  explicit StrictReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
    info_ = png_ ? png_create_info_struct(png_) : nullptr;
    if (!info_) {
      png_destroy_read_struct(&png_, nullptr, nullptr);
      throw ImageError("out of memory reading the PNG file");
    }
    png_set_read_fn(png_, this, on_read);
    png_set_benign_errors(png_, 1);  // told to on_warning, and so faults all the same
    // Some widely shipped sRGB profiles are known to be slightly off; a file that carries
    // one is not damaged.
    png_set_option(png_, PNG_SKIP_sRGB_CHECK_PROFILE, PNG_OPTION_ON);
  }
  ~StrictReader() { png_destroy_read_struct(&png_, &info_, nullptr); }
  StrictReader(const StrictReader&) = delete;
  StrictReader& operator=(const StrictReader&) = delete;

  // The chunks before the pixels. False on a fault, which fault() tells.
  bool read_header() {
    if (setjmp(png_jmpbuf(png_))) {
      return false;
    }
    png_read_info(png_, info_);
    width_ = png_get_image_width(png_, info_);
    height_ = png_get_image_height(png_, info_);
    return fault_.empty();
  }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  // The pixels, row by row, and every chunk after them.
  bool read_rest() {
    std::size_t row_bytes = 0;
    int passes = 0;
    if (!prepare_rows(row_bytes, passes)) {
      return false;
    }
    // An interlaced pass writes its own pixels only; the rest of the row keeps the indices
    // of earlier passes, or zeros.
    std::vector<png_byte> row(row_bytes, 0);
    return read_rows(row, passes) && fault_.empty();
  }

  const std::string& fault() const { return fault_; }

 private:
  static StrictReader& of(png_structp png) {
    return *static_cast<StrictReader*>(png_get_error_ptr(png));
  }
  static void on_error(png_structp png, png_const_charp message) {
    of(png).fault_ = message;
    png_longjmp(png, 1);
  }
  // The first warning is the fault; libpng goes on, and the step that met it fails.
  static void on_warning(png_structp png, png_const_charp message) {
    if (of(png).fault_.empty()) {
      of(png).fault_ = message;
    }
  }
  static void on_read(png_structp png, png_bytep out, std::size_t count) {
    auto& self = *static_cast<StrictReader*>(png_get_io_ptr(png));
    if (count > self.bytes_.size() - self.at_) {
      png_error(png, "the file ends in the middle of a chunk");
    }
    std::memcpy(out, self.bytes_.data() + self.at_, count);
    self.at_ += count;
  }

  bool prepare_rows(std::size_t& row_bytes, int& passes) {
    if (setjmp(png_jmpbuf(png_))) {
      return false;
    }
    png_set_packing(png_);  // one byte per palette index below eight bits
    passes = png_set_interlace_handling(png_);
    png_read_update_info(png_, info_);
    row_bytes = png_get_rowbytes(png_, info_);
    return true;
  }

  bool read_rows(std::vector<png_byte>& row, int passes) {
    if (setjmp(png_jmpbuf(png_))) {
      return false;
    }
    const int colours = palette_size();
    for (int pass = 0; pass < passes; ++pass) {
      for (std::uint32_t y = 0; y < height_; ++y) {
        png_read_row(png_, row.data(), nullptr);
        if (colours >= 0 && !indices_in_palette(row, colours)) {
          return false;
        }
      }
    }
    png_read_end(png_, nullptr);
    return true;
  }

  // The number of colours of a palette picture's palette, -1 for other pictures.
  int palette_size() {
    if (png_get_color_type(png_, info_) != PNG_COLOR_TYPE_PALETTE) {
      return -1;
    }
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(png_, info_, &palette, &colours);
    return colours;
  }

  bool indices_in_palette(const std::vector<png_byte>& row, int colours) {
    const auto past =
        std::find_if(row.begin(), row.end(), [&](png_byte i) { return i >= colours; });
    if (past == row.end()) {
      return true;
    }
    fault_ = "pixel index " + std::to_string(*past) + " past the " + std::to_string(colours) +
             " colours of the palette";
    return false;
  }

  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  std::string fault_;
};

// On white, in linear light: the colour where the pixel covers, white where it does not.
Linear on_white(Linear colour, float alpha) {
  return {colour.r * alpha + (1 - alpha), colour.g * alpha + (1 - alpha),
          colour.b * alpha + (1 - alpha)};
}

// Sixteen-bit files come out linear and premultiplied at full precision.
LinearImage decode_linear(png_image& image) {
  image.format = PNG_FORMAT_LINEAR_RGB_ALPHA;
  std::vector<png_uint_16> samples(PNG_IMAGE_SIZE(image) / sizeof(png_uint_16));
  if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr)) {
    throw corrupt(image.message);
  }
  LinearImage out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.pixels.reserve(samples.size() / 4);
  for (std::size_t i = 0; i < samples.size(); i += 4) {
    const float alpha = samples[i + 3] / 65535.0f;
    const Linear premultiplied{samples[i] / 65535.0f, samples[i + 1] / 65535.0f,
                               samples[i + 2] / 65535.0f};
    out.pixels.push_back({premultiplied.r + (1 - alpha), premultiplied.g + (1 - alpha),
                          premultiplied.b + (1 - alpha)});
  }
  return out;
}

// Files of up to eight bits are read as they are stored, in sRGB: libpng's own linear form
// of them keeps only eight bits of linear light, which loses the shadows.
LinearImage decode_srgb(png_image& image) {
  image.format = PNG_FORMAT_RGBA;
  std::vector<png_byte> samples(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, samples.data(), 0, nullptr)) {
    throw corrupt(image.message);
  }
  LinearImage out{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  out.pixels.reserve(samples.size() / 4);
  for (std::size_t i = 0; i < samples.size(); i += 4) {
    const Linear colour{srgb_to_linear(samples[i]), srgb_to_linear(samples[i + 1]),
                        srgb_to_linear(samples[i + 2])};
    out.pixels.push_back(on_white(colour, samples[i + 3] / 255.0f));
  }
  return out;
}

}  // namespace

LinearImage read_png(const std::filesystem::path& path, const SizeCheck& check_size) {
  const std::vector<std::uint8_t> bytes = read_file(path);
  check_signature(bytes);

  // The size is judged from the header, before any pixel memory is taken.
  StrictReader strict(bytes);
  if (!strict.read_header()) {
    check_complete(bytes);  // a file cut short is told as such
    throw corrupt(strict.fault());
  }
  const std::uint64_t pixels = std::uint64_t{strict.width()} * strict.height();
  if (strict.width() == 0 || strict.height() == 0 || pixels > kMaxPixels) {
    throw ImageError("picture too large to convert (" + std::to_string(strict.width()) + " x " +
                     std::to_string(strict.height()) + ")");
  }
  if (check_size) {
    check_size(static_cast<int>(strict.width()), static_cast<int>(strict.height()));
  }
  check_complete(bytes);
  if (!strict.read_rest()) {
    throw corrupt(strict.fault());
  }

  PngReader reader;
  png_image& image = reader.image();
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw corrupt(image.message);
  }
  if (image.format & PNG_FORMAT_FLAG_LINEAR) {
    return decode_linear(image);
  }
  return decode_srgb(image);
}

std::vector<std::uint8_t> encode_png(const InkImage& ink_image) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(ink_image.pixels.size() * 3);
  for (Ink ink : ink_image.pixels) {
    const Srgb8 c = ink_colour(ink);
    rgb.insert(rgb.end(), {c.r, c.g, c.b});
  }
  try {
    return epdpng::encode({ink_image.width, ink_image.height, epdpng::Channels::kRgb, rgb.data()});
  } catch (const epdpng::PngError& e) {
    throw ImageError(std::string("cannot encode the preview (") + e.what() + ")");
  }
}

}  // namespace epdimg

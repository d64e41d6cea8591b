// Reading any PNG into linear light, and encoding previews.
#include <png.h>

#include <cerrno>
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

// libpng stops once it has the pixels, so a file cut after them would pass unnoticed:
// walk the chunks to the end chunk first.
void check_complete(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < kSignatureBytes || png_sig_cmp(bytes.data(), 0, kSignatureBytes) != 0) {
    throw ImageError("not a PNG file");
  }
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
    throw ImageError(std::string("corrupt PNG file (") + image.message + ")");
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
    throw ImageError(std::string("corrupt PNG file (") + image.message + ")");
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

LinearImage read_png(const std::filesystem::path& path) {
  const std::vector<std::uint8_t> bytes = read_file(path);
  check_complete(bytes);

  PngReader reader;
  png_image& image = reader.image();
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw ImageError(std::string("corrupt PNG file (") + image.message + ")");
  }
  const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
  if (image.width == 0 || image.height == 0 || pixels > kMaxPixels) {
    throw ImageError("picture too large to convert (" + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + ")");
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

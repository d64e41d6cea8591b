// Reading any PNG into linear light, and encoding previews.
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <optional>

#include "png/png_writer.h"
#include "tools/image/image.h"
#include "tools/image/png_data.h"
#include "tools/image/png_rows.h"

namespace epdimg {
namespace {

// Pictures larger than this are refused before any pixel memory is taken: a tiny file can
// claim a huge size.
constexpr std::uint64_t kMaxPixels = 40'000'000;
constexpr std::uint64_t kMaxFileBytes = 256u << 20;
constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkFrameBytes = 12;  // length, type and CRC around the data
// sRGB's gamma as a gamma chunk holds it (1 / 2.2 in units of 1 / 100000).
constexpr png_fixed_point kSrgbGamma = 45455;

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
  if (status.type() == std::filesystem::file_type::regular) {
    // Read into room for the whole file: no copies as it grows.
    bytes.reserve(std::min<std::uintmax_t>(std::filesystem::file_size(path, ec), kMaxFileBytes) +
                  1);
  }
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

// Empty when every index of the row is in the palette, else what is wrong.
std::string palette_fault(const std::uint8_t* row, std::size_t count, int colours) {
  const auto past = std::find_if(row, row + count, [&](std::uint8_t i) { return i >= colours; });
  if (past == row + count) {
    return "";
  }
  return "pixel index " + std::to_string(*past) + " past the " + std::to_string(colours) +
         " colours of the palette";
}

// Samples of fewer than eight bits, a byte each as libpng's packing gives them.
void unpack(const std::uint8_t* row, int count, int bits, std::uint8_t* out) {
  const int per_byte = 8 / bits;
  const int mask = (1 << bits) - 1;
  for (int i = 0; i < count; ++i) {
    const int shift = 8 - bits * (i % per_byte + 1);
    out[i] = static_cast<std::uint8_t>((row[i / per_byte] >> shift) & mask);
  }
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
    bit_depth_ = png_get_bit_depth(png_, info_);  // as stored: reading rows unpacks them
    return fault_.empty();
  }
  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }

  // Whether the rows themselves give the picture: files of up to eight bits a sample, not
  // interlaced, in sRGB (no gamma chunk, or one that says sRGB). The others go through
  // libpng's simplified reader, which applies their gamma and keeps sixteen bits linear.
  bool rows_give_pixels() const {
    if (bit_depth_ > 8 || png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE ||
        png_get_valid(png_, info_, PNG_INFO_iCCP)) {
      return false;
    }
    png_fixed_point gamma = 0;
    return png_get_valid(png_, info_, PNG_INFO_sRGB) || !png_get_gAMA_fixed(png_, info_, &gamma) ||
           gamma == kSrgbGamma || gamma == kSrgbGamma - 1;
  }

  // The pixels, row by row, and every chunk after them. With `sink`, which rows_give_pixels()
  // allows, the pixels are decoded into it on the way.
  bool read_rest(RowSink* sink) {
    std::size_t row_bytes = 0;
    int passes = 0;
    if (!prepare_rows(row_bytes, passes)) {
      return false;
    }
    std::optional<RowDecoder> decoder;
    if (sink) {
      decoder.emplace(row_form());
      sink->begin(static_cast<int>(width_), static_cast<int>(height_));
    }
    // An interlaced pass writes its own pixels only; the rest of the row keeps the indices
    // of earlier passes, or zeros.
    std::vector<png_byte> row(row_bytes, 0);
    return read_rows(row, passes, decoder ? &*decoder : nullptr, sink) && fault_.empty();
  }

  const std::string& fault() const { return fault_; }

  // What the rows hold, and how they are stored.
  RowForm form() { return row_form(); }
  RowLayout layout() {
    return {static_cast<int>(width_), static_cast<int>(height_),
            png_get_channels(png_, info_) * bit_depth_};
  }
  // The number of colours of a palette picture's palette, -1 for other pictures.
  int colours() { return palette_size(); }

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

  bool read_rows(std::vector<png_byte>& row, int passes, const RowDecoder* decoder, RowSink* sink) {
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
        if (decoder) {
          decoder->decode(row.data(), sink->next_row());
          sink->take_row();
        }
      }
    }
    png_read_end(png_, nullptr);
    return true;
  }

  RowForm row_form() {
    RowForm form;
    form.color_type = png_get_color_type(png_, info_);
    form.bit_depth = bit_depth_;
    form.width = static_cast<int>(width_);
    png_colorp palette = nullptr;
    int colours = 0;
    if (png_get_PLTE(png_, info_, &palette, &colours)) {
      for (int i = 0; i < colours; ++i) {
        form.palette.push_back({palette[i].red, palette[i].green, palette[i].blue});
      }
    }
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_color_16p clear = nullptr;
    if (png_get_tRNS(png_, info_, &alpha, &alphas, &clear)) {
      if (form.color_type == PNG_COLOR_TYPE_PALETTE) {
        form.palette_alpha.assign(alpha, alpha + alphas);
      } else if (clear) {
        form.transparent = std::array<std::uint16_t, 3>{
            form.color_type == PNG_COLOR_TYPE_GRAY ? clear->gray : clear->red, clear->green,
            clear->blue};
      }
    }
    return form;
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

  // A fault libpng told of before stays the one told.
  bool indices_in_palette(const std::vector<png_byte>& row, int colours) {
    const std::string fault = palette_fault(row.data(), row.size(), colours);
    if (!fault.empty()) {
      fault_ = fault;
    }
    return fault.empty();
  }

  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  std::uint32_t width_ = 0;
  std::uint32_t height_ = 0;
  int bit_depth_ = 0;
  std::string fault_;
};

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

// The rows of the usual layout, inflated in one go, through the same checks and decoder as
// libpng's rows.
void decode_rows(PictureData& data, StrictReader& strict, RowSink& sink) {
  const RowForm form = strict.form();
  const RowLayout layout = strict.layout();
  const RowDecoder decoder(form);
  const int colours = strict.colours();
  std::vector<std::uint8_t> unpacked(form.bit_depth < 8 ? static_cast<std::size_t>(layout.width)
                                                        : 0);
  sink.begin(layout.width, layout.height);
  data.decode(layout, [&](const std::uint8_t* row) {
    if (form.bit_depth < 8) {
      unpack(row, layout.width, form.bit_depth, unpacked.data());
      row = unpacked.data();
    }
    if (colours >= 0) {
      const std::string fault = palette_fault(row, static_cast<std::size_t>(layout.width), colours);
      if (!fault.empty()) {
        throw corrupt(fault);
      }
    }
    decoder.decode(row, sink.next_row());
    sink.take_row();
  });
}

}  // namespace

void read_png_rows(const std::filesystem::path& path, RowSink& sink, const SizeCheck& check_size) {
  std::vector<std::uint8_t> bytes = read_file(path);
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
  if (strict.rows_give_pixels()) {
    if (std::optional<PictureData> data = PictureData::find(bytes)) {
      decode_rows(*data, strict, sink);
      return;
    }
    if (!strict.read_rest(&sink)) {
      throw corrupt(strict.fault());
    }
    return;
  }
  if (!strict.read_rest(nullptr)) {
    throw corrupt(strict.fault());
  }

  PngReader reader;
  png_image& image = reader.image();
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw corrupt(image.message);
  }
  const LinearImage picture =
      image.format & PNG_FORMAT_FLAG_LINEAR ? decode_linear(image) : decode_srgb(image);
  sink.begin(picture.width, picture.height);
  for (int y = 0; y < picture.height; ++y) {
    std::copy_n(&picture.pixels[static_cast<std::size_t>(y) * picture.width], picture.width,
                sink.next_row());
    sink.take_row();
  }
}

LinearImage read_png(const std::filesystem::path& path, const SizeCheck& check_size) {
  // The rows are decoded straight into the picture.
  class Whole : public RowSink {
   public:
    void begin(int width, int height) override {
      image = {width, height, std::vector<Linear>(static_cast<std::size_t>(width) * height)};
    }
    Linear* next_row() override {
      return &image.pixels[static_cast<std::size_t>(y_) * image.width];
    }
    void take_row() override { ++y_; }
    LinearImage image;

   private:
    int y_ = 0;
  };
  Whole whole;
  read_png_rows(path, whole, check_size);
  return std::move(whole.image);
}

// A palette picture of the three inks: two bits a pixel, and no filtering to try.
std::vector<std::uint8_t> encode_png(const InkImage& ink_image) {
  constexpr Ink kInks[] = {Ink::kWhite, Ink::kBlack, Ink::kRed};
  std::uint8_t palette[3 * std::size(kInks)];
  for (std::size_t i = 0; i < std::size(kInks); ++i) {
    const Srgb8 c = ink_colour(kInks[i]);
    palette[3 * i] = c.r;
    palette[3 * i + 1] = c.g;
    palette[3 * i + 2] = c.b;
  }
  static_assert(static_cast<int>(Ink::kWhite) == 0 && static_cast<int>(Ink::kBlack) == 1 &&
                static_cast<int>(Ink::kRed) == 2);
  const auto* indices = reinterpret_cast<const std::uint8_t*>(ink_image.pixels.data());
  try {
    return epdpng::encode(
        {ink_image.width, ink_image.height, indices, palette, static_cast<int>(std::size(kInks))},
        epdpng::Effort::kFast);
  } catch (const epdpng::PngError& e) {
    throw ImageError(std::string("cannot encode the preview (") + e.what() + ")");
  }
}

}  // namespace epdimg

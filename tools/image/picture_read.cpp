// Telling a picture file's format by its first bytes, and reading it whole or row by row.
#include <cstring>

#include "tools/image/picture_read.h"

namespace epdimg {
namespace {

// The length is tested first, so a file shorter than the magic simply does not match and memcmp
// stays inside `head`.
bool starts_with(std::span<const std::uint8_t> head, const char* magic, std::size_t size) {
  return head.size() >= size && std::memcmp(head.data(), magic, size) == 0;
}

}  // namespace

void check_pixel_count(std::uint64_t width, std::uint64_t height) {
  // The sides are bounded before they are multiplied: 4294967296 x 4294967296 would wrap round to
  // 0 in 64 bits and pass the pixel limit.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide ||
      width * height > kMaxPixels) {
    throw ImageError("picture too large to convert (" + std::to_string(width) + " x " +
                     std::to_string(height) + ")");
  }
}

// The format is chosen by content alone; the file's name plays no part. The chosen reader then
// drives the sink.
void read_picture_rows(const std::string& path, RowSink& sink) {
  Input input(path);
  const std::span<const std::uint8_t> head = input.head();
  if (starts_with(head, "\x89PNG\r\n\x1a\n", 8)) {
    return read_png_rows(input, sink);
  }
  if (starts_with(head, "\xFF\xD8\xFF", 3)) {
    return read_jpeg_rows(input, sink);
  }
  // P1 to P7 are all handed on here; telling these kinds apart is left to read_pnm_rows().
  if (head.size() >= 2 && head[0] == 'P' && head[1] >= '1' && head[1] <= '7') {
    return read_pnm_rows(input, sink);
  }
  throw ImageError("not a picture file (epd-image reads PNG, JPEG and binary PNM)");
}

LinearImage read_picture(const std::string& path, const SizeCheck& check_size) {
  // The rows are decoded straight into the picture, which is turned as its file says.
  class Whole : public RowSink {
   public:
    explicit Whole(const SizeCheck& check) : check_(check) {}
    void begin(const PictureShape& shape) override {
      const Size shown = shape.orientation.shown({shape.width, shape.height});
      // The check sees the size as shown, not as stored: a 480 x 800 picture with a quarter turn
      // is checked as 800 x 480. It runs before the pixels are allocated, so a refused picture
      // costs no such memory.
      if (check_) {
        check_(shown.width, shown.height);
      }
      orientation_ = shape.orientation;
      image_ = {shape.width, shape.height,
                std::vector<Linear>(static_cast<std::size_t>(shape.width) * shape.height)};
    }
    Linear* next_row() override {
      return &image_.pixels[static_cast<std::size_t>(y_) * image_.width];
    }
    void take_row() override { ++y_; }
    // An upright picture is moved out without a copy. Any other is turned into a second picture,
    // so both are in memory for a while. Either way this is called once, after the last row.
    LinearImage finish() {
      return orientation_.upright() ? std::move(image_) : orientation_.apply(image_);
    }

   private:
    // Held by reference: the caller's check has to outlive the sink, as it does in read_picture().
    const SizeCheck& check_;
    Orientation orientation_;
    LinearImage image_;
    int y_ = 0;
  };
  Whole whole(check_size);
  read_picture_rows(path, whole);
  return whole.finish();
}

}  // namespace epdimg

// Turning pictures, and finding a camera's orientation in its EXIF block.
#include "tools/image/orientation.h"

#include <cstring>

namespace epdimg {

Orientation Orientation::from_exif(int value) {
  switch (value) {
    case 2:  // mirrored
      return {false, true, false};
    case 3:  // upside down
      return {false, true, true};
    case 4:  // mirrored upside down
      return {false, false, true};
    case 5:  // mirrored along the diagonal
      return {true, false, false};
    case 6:  // stored a quarter turn anticlockwise: shown turned clockwise
      return {true, false, true};
    case 7:
      return {true, true, true};
    case 8:  // stored a quarter turn clockwise
      return {true, true, false};
    default:
      return {};
  }
}

// A quarter turn clockwise takes shown (x, y) from (y, H - 1 - x) of the picture before.
Orientation Orientation::turned(int degrees) const {
  Orientation o = *this;
  for (int turns = (degrees / 90) % 4; turns > 0; --turns) {
    o = o.transpose ? Orientation{false, !o.flip_x, o.flip_y}
                    : Orientation{true, o.flip_x, !o.flip_y};
  }
  return o;
}

Size Orientation::shown(Size stored) const {
  return transpose ? Size{stored.height, stored.width} : stored;
}

LinearImage Orientation::apply(const LinearImage& stored) const {
  if (upright()) {
    return stored;
  }
  const Size size = shown({stored.width, stored.height});
  LinearImage out{size.width, size.height, {}};
  out.pixels.reserve(stored.pixels.size());
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      const int u = transpose ? y : x;
      const int v = transpose ? x : y;
      out.pixels.push_back(
          stored.at(flip_x ? stored.width - 1 - u : u, flip_y ? stored.height - 1 - v : v));
    }
  }
  return out;
}

LinearImage turned(const LinearImage& image, int degrees) {
  return Orientation{}.turned(degrees).apply(image);
}

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::size_t kExifPrefixBytes = 6;  // "Exif" and two zeros
constexpr std::size_t kEntryBytes = 12;      // tag, type, count and value

// A TIFF structure in either byte order, every read checked against its end.
class Tiff {
 public:
  Tiff(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool byte_order_known() {
    if (size_ >= 8 && std::memcmp(data_, "II*\0", 4) == 0) {
      little_ = true;
      return true;
    }
    return size_ >= 8 && std::memcmp(data_, "MM\0*", 4) == 0;
  }
  bool has(std::size_t at, std::size_t bytes) const { return at <= size_ && bytes <= size_ - at; }
  std::uint32_t u16(std::size_t at) const {
    return little_ ? data_[at] | data_[at + 1] << 8 : data_[at] << 8 | data_[at + 1];
  }
  std::uint32_t u32(std::size_t at) const {
    return little_ ? u16(at) | u16(at + 2) << 16 : u16(at) << 16 | u16(at + 2);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  bool little_ = false;
};

}  // namespace

int exif_orientation(const std::uint8_t* data, std::size_t size) {
  if (size < kExifPrefixBytes || std::memcmp(data, "Exif\0\0", kExifPrefixBytes) != 0) {
    return 1;
  }
  Tiff tiff(data + kExifPrefixBytes, size - kExifPrefixBytes);
  if (!tiff.byte_order_known()) {
    return 1;
  }
  const std::size_t ifd = tiff.u32(4);  // the first directory
  if (!tiff.has(ifd, 2)) {
    return 1;
  }
  const std::size_t entries = tiff.u16(ifd);
  for (std::size_t i = 0; i < entries && tiff.has(ifd + 2 + i * kEntryBytes, kEntryBytes); ++i) {
    const std::size_t entry = ifd + 2 + i * kEntryBytes;
    if (tiff.u16(entry) == kOrientationTag && tiff.u16(entry + 2) == kShortType &&
        tiff.u32(entry + 4) == 1) {
      const int value = static_cast<int>(tiff.u16(entry + 8));
      return value >= 1 && value <= 8 ? value : 1;
    }
  }
  return 1;
}

}  // namespace epdimg

// Inflating a PNG file's picture data with libdeflate, and undoing the row filters.
#include "tools/image/png_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "tools/image/image.h"

#include <libdeflate.h>
#include <sys/mman.h>

namespace epdimg {
namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkFrameBytes = 12;  // length, type and CRC around the data

std::uint32_t big_endian(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

ImageError corrupt(const std::string& what) {
  return ImageError("corrupt PNG file (" + what + ")");
}

bool is_type(const std::uint8_t* type, const char* name) {
  return std::memcmp(type, name, 4) == 0;
}

std::uint8_t paeth(int left, int up, int up_left) {
  const int p = left + up - up_left;
  const int to_left = std::abs(p - left);
  const int to_up = std::abs(p - up);
  const int to_up_left = std::abs(p - up_left);
  if (to_left <= to_up && to_left <= to_up_left) {
    return static_cast<std::uint8_t>(left);
  }
  return static_cast<std::uint8_t>(to_up <= to_up_left ? up : up_left);
}

// The filters that each take the byte `step` back (the same sample of the pixel before),
// with that byte kept at hand rather than read back: a row is one long chain of them.
template <int kStep>
void unfilter_sub(std::uint8_t* row, std::size_t bytes) {
  for (std::size_t i = kStep; i < bytes; ++i) {
    row[i] = static_cast<std::uint8_t>(row[i] + row[i - kStep]);
  }
}

template <int kStep>
void unfilter_average(std::uint8_t* row, const std::uint8_t* up, std::size_t bytes) {
  for (std::size_t i = 0; i < kStep && i < bytes; ++i) {
    row[i] = static_cast<std::uint8_t>(row[i] + (up[i] >> 1));
  }
  for (std::size_t i = kStep; i < bytes; ++i) {
    row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - kStep] + up[i]) >> 1));
  }
}

template <int kStep>
void unfilter_paeth(std::uint8_t* row, const std::uint8_t* up, std::size_t bytes) {
  for (std::size_t i = 0; i < kStep && i < bytes; ++i) {
    row[i] = static_cast<std::uint8_t>(row[i] + up[i]);
  }
  for (std::size_t i = kStep; i < bytes; ++i) {
    row[i] = static_cast<std::uint8_t>(row[i] + paeth(row[i - kStep], up[i], up[i - kStep]));
  }
}

template <int kStep>
void unfilter_with_step(int filter, std::uint8_t* row, const std::uint8_t* up, std::size_t bytes) {
  switch (filter) {
    case 1:
      return unfilter_sub<kStep>(row, bytes);
    case 3:
      return unfilter_average<kStep>(row, up, bytes);
    default:
      return unfilter_paeth<kStep>(row, up, bytes);
  }
}

// Undoes a row's filter in place; `up` is the row above, unfiltered (zeros for the first).
void unfilter(int filter, std::uint8_t* row, const std::uint8_t* up, std::size_t bytes, int step) {
  if (filter == 0) {
    return;
  }
  if (filter == 2) {
    for (std::size_t i = 0; i < bytes; ++i) {
      row[i] = static_cast<std::uint8_t>(row[i] + up[i]);
    }
    return;
  }
  switch (step) {
    case 1:
      return unfilter_with_step<1>(filter, row, up, bytes);
    case 2:
      return unfilter_with_step<2>(filter, row, up, bytes);
    case 3:
      return unfilter_with_step<3>(filter, row, up, bytes);
    case 4:
      return unfilter_with_step<4>(filter, row, up, bytes);
    case 6:
      return unfilter_with_step<6>(filter, row, up, bytes);
    default:  // eight bytes a pixel, the most there are
      return unfilter_with_step<8>(filter, row, up, bytes);
  }
}

}  // namespace

bool PictureData::built() {
  return true;
}

std::optional<PictureData> PictureData::find(std::vector<std::uint8_t>& file) {
  std::vector<Piece> pieces;
  std::size_t at = kSignatureBytes;
  while (file.size() - at >= kChunkFrameBytes) {
    const std::size_t length = big_endian(&file[at]);
    if (length + kChunkFrameBytes > file.size() - at) {
      return std::nullopt;
    }
    const std::uint8_t* type = &file[at + 4];
    if (is_type(type, "IDAT")) {
      pieces.push_back({at + 4, length});
    } else if (!pieces.empty()) {
      // Right after the picture chunks: the end chunk, or a layout libpng is left to read.
      if (!is_type(type, "IEND")) {
        return std::nullopt;
      }
      return PictureData(file, std::move(pieces), {at + 4, length});
    }
    at += kChunkFrameBytes + length;
  }
  return std::nullopt;
}

namespace {

// Memory for a whole picture's data, in huge pages where the system gives them: a few
// faults for the whole block instead of one for every 4 KiB. A block smaller than a huge
// page comes from the heap, which a huge page would cost more than: it is cleared whole.
class Block {
 public:
  // Whole huge pages, and one more, so that the block can begin on a huge page.
  explicit Block(std::size_t size)
      : size_((size + kHugePage - 1) / kHugePage * kHugePage + kHugePage) {
    if (size < kHugePage) {
      small_ = std::make_unique_for_overwrite<std::uint8_t[]>(size);
      data_ = small_.get();
      return;
    }
    mapped_ = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped_ == MAP_FAILED) {
      throw ImageError("out of memory reading the PNG file");
    }
    const auto at = reinterpret_cast<std::uintptr_t>(mapped_);
    data_ = reinterpret_cast<std::uint8_t*>((at + kHugePage - 1) / kHugePage * kHugePage);
#ifdef MADV_HUGEPAGE
    madvise(data_, size_ - kHugePage, MADV_HUGEPAGE);
#endif
  }
  ~Block() {
    if (mapped_) {
      munmap(mapped_, size_);
    }
  }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;

  std::uint8_t* data() {
    return data_;
  }

 private:
  static constexpr std::size_t kHugePage = 2u << 20;
  std::size_t size_;
  void* mapped_ = nullptr;
  std::unique_ptr<std::uint8_t[]> small_;
  std::uint8_t* data_;
};

}  // namespace

void PictureData::check_checksums() const {
  const auto check = [&](const Piece& p, const char* name) {
    const std::uint32_t sum = static_cast<std::uint32_t>(
        libdeflate_crc32(0, &file_[p.at], p.length + 4));  // the type and the data
    if (sum != big_endian(&file_[p.at + 4 + p.length])) {
      throw corrupt(std::string(name) + ": CRC error");
    }
  };
  for (const Piece& p : pieces_) {
    check(p, "IDAT");
  }
  check(end_, "IEND");
  if (end_.length != 0) {
    throw corrupt("IEND: invalid");
  }
}

void PictureData::inflate(std::uint8_t* out, std::size_t size) {
  // The pieces are moved up behind the first, over the chunk frames between them.
  std::uint8_t* const in = &file_[pieces_.front().at + 4];
  std::size_t in_size = 0;
  for (const Piece& p : pieces_) {
    std::memmove(in + in_size, &file_[p.at + 4], p.length);
    in_size += p.length;
  }
  const std::unique_ptr<libdeflate_decompressor, decltype(&libdeflate_free_decompressor)>
      decompressor(libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
  if (!decompressor) {
    throw ImageError("out of memory reading the PNG file");
  }
  std::size_t used = 0;
  std::size_t made = 0;
  switch (libdeflate_zlib_decompress_ex(decompressor.get(), in, in_size, out, size, &used, &made)) {
    case LIBDEFLATE_SUCCESS:
      break;
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      throw corrupt("IDAT: too much image data");
    default:
      throw corrupt("IDAT: bad compressed data");
  }
  if (made < size) {
    throw corrupt("IDAT: not enough image data");
  }
  if (used < in_size) {
    throw corrupt("IDAT: extra compressed data");
  }
}

void PictureData::decode(RowLayout layout,
                         const std::function<void(const std::uint8_t* row)>& take) {
  check_checksums();
  const std::size_t row_bytes =
      (static_cast<std::size_t>(layout.width) * layout.bits_per_pixel + 7) / 8;
  const int step = std::max(1, layout.bits_per_pixel / 8);
  const std::size_t size = (row_bytes + 1) * static_cast<std::size_t>(layout.height);
  Block data(size);
  inflate(data.data(), size);
  const std::vector<std::uint8_t> zeros(row_bytes, 0);
  const std::uint8_t* up = zeros.data();
  for (int y = 0; y < layout.height; ++y) {
    std::uint8_t* row = data.data() + static_cast<std::size_t>(y) * (row_bytes + 1);
    const int filter = row[0];
    if (filter > 4) {
      throw corrupt("bad adaptive filter value");
    }
    unfilter(filter, row + 1, up, row_bytes, step);
    take(row + 1);
    up = row + 1;
  }
}

}  // namespace epdimg

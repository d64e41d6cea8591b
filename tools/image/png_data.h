// A PNG file's picture data (its IDAT chunks) inflated in one go and unfiltered here,
// quicker than libpng does it row by row. It takes files laid out the usual way, picture
// chunks one after another and then the end chunk; libpng reads every other file, and
// every file when the build has no libdeflate.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace epdimg {

// How the rows are stored.
struct RowLayout {
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;  // samples a pixel times bits a sample
};

class PictureData {
 public:
  // Whether the build has the quick path.
  static bool built();
  // The picture chunks of `file`, a PNG file whose chunks before them libpng has read; empty
  // when the file is laid out otherwise or the quick path is not built.
  static std::optional<PictureData> find(std::vector<std::uint8_t>& file);

  // Checks the chunks' checksums, inflates the data and hands each row, unfiltered and as
  // stored (packed below eight bits), to `take`, top first. Throws ImageError for damage.
  // The chunks' data are moved together within the file first, which leaves it unreadable.
  void decode(RowLayout layout, const std::function<void(const std::uint8_t* row)>& take);

 private:
  struct Piece {
    std::size_t at;  // where the chunk's type begins
    std::size_t length;
  };
  PictureData(std::vector<std::uint8_t>& file, std::vector<Piece> pieces, Piece end)
      : file_(file), pieces_(std::move(pieces)), end_(end) {}

  void check_checksums() const;
  // Inflates the data into `out`, which takes exactly `size` bytes of it.
  void inflate(std::uint8_t* out, std::size_t size);

  std::vector<std::uint8_t>& file_;
  std::vector<Piece> pieces_;  // the IDAT chunks
  Piece end_;                  // the IEND chunk
};

}  // namespace epdimg

// Built without libdeflate: no file takes the quick path, and libpng reads every picture.
#include "tools/image/png_data.h"

namespace epdimg {

bool PictureData::built() {
  return false;
}

std::optional<PictureData> PictureData::find(std::vector<std::uint8_t>&) {
  return std::nullopt;
}

void PictureData::decode(RowLayout, const std::function<void(const std::uint8_t* row)>&) {}

}  // namespace epdimg

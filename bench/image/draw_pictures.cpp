// epd-bench-pictures: draws the converter benchmark's pictures into a folder, and the
// photograph the README's pictures of framing are made from into another.
//
//   epd-bench-pictures FOLDER [DOCS_FOLDER]
//
// They are committed under bench/image/pictures/ and docs/; the remake-bench-pictures target
// redraws them. The same program draws the same bytes every time.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/image/jpeg_file.h"
#include "bench/image/pictures.h"
#include "png/png_writer.h"

namespace {

struct Picture {
  const char* file;
  int width, height;
  benchpaint::Painter (*painter)(int width, int height);
  int samples;  // per pixel along each axis
  float grain;  // film grain, in 8-bit levels
};

constexpr Picture kPictures[] = {
    {"scene.png", 250, 122, benchpaint::scene, 4, 1.5f},
    {"scene-large.png", 2000, 1000, benchpaint::scene, 2, 2.0f},
    {"screen.png", 250, 122, benchpaint::screen, 4, 0},
    {"poster.png", 250, 122, benchpaint::poster, 4, 0},
};

bool write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

// A camera's photograph: the scene at 4:3, stored a quarter turn anticlockwise with the
// EXIF orientation that turns it back, as a phone held upright stores it.
std::vector<std::uint8_t> photograph() {
  constexpr int kWidth = 640, kHeight = 480;
  const auto rgb = benchpaint::render(kWidth, kHeight, 2, benchpaint::scene(kWidth, kHeight), 1.5f);
  std::vector<std::uint8_t> stored(rgb.size());
  // Stored pixel (x, y) of the kHeight x kWidth picture is shown at (kWidth - 1 - y, x).
  for (int y = 0; y < kWidth; ++y) {
    for (int x = 0; x < kHeight; ++x) {
      const std::size_t from = (static_cast<std::size_t>(x) * kWidth + (kWidth - 1 - y)) * 3;
      std::copy_n(&rgb[from], 3, &stored[(static_cast<std::size_t>(y) * kHeight + x) * 3]);
    }
  }
  return epdbench::encode_jpeg(kHeight, kWidth, stored.data(), 90, true, 6);
}

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: epd-bench-pictures FOLDER [DOCS_FOLDER]\n");
    return 1;
  }
  if (argc == 3 && !write(std::filesystem::path(argv[2]) / "framing-source.jpg", photograph())) {
    std::fprintf(stderr, "epd-bench-pictures: cannot write into %s\n", argv[2]);
    return 1;
  }
  const std::filesystem::path folder = argv[1];
  for (const Picture& p : kPictures) {
    const auto rgb =
        benchpaint::render(p.width, p.height, p.samples, p.painter(p.width, p.height), p.grain);
    const auto png = epdpng::encode({p.width, p.height, epdpng::Channels::kRgb, rgb.data()});
    if (!write(folder / p.file, png)) {
      std::fprintf(stderr, "epd-bench-pictures: cannot write %s\n", (folder / p.file).c_str());
      return 1;
    }
  }
  return 0;
}

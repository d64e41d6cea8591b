// epd-bench-pictures: draws the converter benchmark's pictures into a folder.
//
//   epd-bench-pictures FOLDER
//
// They are committed under bench/image/pictures/; the remake-bench-pictures target redraws
// them. The same program draws the same bytes every time.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: epd-bench-pictures FOLDER\n");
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

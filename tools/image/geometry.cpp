// Turning and scaling pictures into the panel's landscape view.
#include <algorithm>
#include <cmath>

#include "tools/image/image.h"

namespace epdimg {
namespace {

struct Tap {
  int source;
  float weight;
};

// For each of `to` output pixels, the source pixels it covers and how much of each, when
// `from` pixels are stretched over `to`.
std::vector<std::vector<Tap>> area_taps(int from, int to) {
  std::vector<std::vector<Tap>> taps(static_cast<std::size_t>(to));
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    const double begin = i * step;
    const double end = begin + step;
    for (int s = static_cast<int>(begin); s < from && s < end; ++s) {
      const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
      if (covered > 0) {
        taps[static_cast<std::size_t>(i)].push_back({s, static_cast<float>(covered / step)});
      }
    }
  }
  return taps;
}

Linear weighted_sum(const std::vector<Tap>& taps, auto&& sample) {
  Linear sum{0, 0, 0};
  for (const Tap& t : taps) {
    const Linear& c = sample(t.source);
    sum = {sum.r + c.r * t.weight, sum.g + c.g * t.weight, sum.b + c.b * t.weight};
  }
  return sum;
}

// Area-average resampling, one axis after the other, in linear light so that fine
// patterns keep their brightness.
LinearImage resample(const LinearImage& image, int width, int height) {
  const auto across = area_taps(image.width, width);
  LinearImage wide{width, image.height, {}};
  wide.pixels.reserve(static_cast<std::size_t>(width) * image.height);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < width; ++x) {
      wide.pixels.push_back(weighted_sum(across[static_cast<std::size_t>(x)],
                                         [&](int s) -> const Linear& { return image.at(s, y); }));
    }
  }
  const auto down = area_taps(image.height, height);
  LinearImage out{width, height, {}};
  out.pixels.reserve(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out.pixels.push_back(weighted_sum(down[static_cast<std::size_t>(y)],
                                        [&](int s) -> const Linear& { return wide.at(x, s); }));
    }
  }
  return out;
}

}  // namespace

Size fit_target(const LinearImage& image) {
  if (image.width >= image.height) {
    return {kLandscapeWidth, kLandscapeHeight};
  }
  return {kLandscapeHeight, kLandscapeWidth};
}

LinearImage fit(const LinearImage& image, int width, int height) {
  const double scale = std::min(static_cast<double>(width) / image.width,
                                static_cast<double>(height) / image.height);
  const int scaled_width = std::clamp(static_cast<int>(std::lround(image.width * scale)), 1, width);
  const int scaled_height =
      std::clamp(static_cast<int>(std::lround(image.height * scale)), 1, height);
  const LinearImage scaled = resample(image, scaled_width, scaled_height);

  LinearImage out{width, height, std::vector<Linear>(static_cast<std::size_t>(width) * height)};
  const int left = (width - scaled_width) / 2;
  const int top = (height - scaled_height) / 2;
  for (int y = 0; y < scaled_height; ++y) {
    for (int x = 0; x < scaled_width; ++x) {
      out.pixels[static_cast<std::size_t>(top + y) * width + left + x] = scaled.at(x, y);
    }
  }
  return out;
}

void check_panel_size(int width, int height) {
  const bool landscape = width == kLandscapeWidth && height == kLandscapeHeight;
  const bool portrait = width == kLandscapeHeight && height == kLandscapeWidth;
  if (!landscape && !portrait) {
    throw ImageError(
        "picture is " + std::to_string(width) + " x " + std::to_string(height) +
        panel_text("; the panel takes {landscape} or {portrait} (use --fit to scale)"));
  }
}

LinearImage to_landscape(const LinearImage& image) {
  check_panel_size(image.width, image.height);
  if (image.width == kLandscapeWidth) {
    return image;
  }
  // Portrait is the landscape view turned a quarter clockwise.
  LinearImage out{kLandscapeWidth, kLandscapeHeight, {}};
  out.pixels.reserve(image.pixels.size());
  for (int y = 0; y < kLandscapeHeight; ++y) {
    for (int x = 0; x < kLandscapeWidth; ++x) {
      out.pixels.push_back(image.at(kLandscapeHeight - 1 - y, x));
    }
  }
  return out;
}

}  // namespace epdimg

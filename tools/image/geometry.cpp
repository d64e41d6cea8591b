// Turning and scaling pictures into the panel's landscape view.
#include <algorithm>
#include <cmath>

#include "tools/image/image.h"
#include "tools/image/scaling.h"

namespace epdimg {

// For each of `to` output pixels, the source pixels it covers and how much of each, when
// `from` pixels are stretched over `to`.
RowScaler::Axis RowScaler::area_taps(int from, int to) {
  Axis axis;
  const double step = static_cast<double>(from) / to;
  for (int i = 0; i < to; ++i) {
    axis.begin.push_back(static_cast<int>(axis.taps.size()));
    const double begin = i * step;
    const double end = begin + step;
    for (int s = static_cast<int>(begin); s < from && s < end; ++s) {
      const double covered = std::min<double>(end, s + 1) - std::max<double>(begin, s);
      if (covered > 0) {
        axis.taps.push_back({s, static_cast<float>(covered / step)});
      }
    }
  }
  axis.begin.push_back(static_cast<int>(axis.taps.size()));
  return axis;
}

RowScaler::RowScaler(Size from, Size to)
    : to_(to),
      across_(area_taps(from.width, to.width)),
      down_(static_cast<std::size_t>(from.height)),
      row_(static_cast<std::size_t>(from.width)),
      wide_(static_cast<std::size_t>(to.width)),
      out_{to.width, to.height,
           std::vector<Linear>(static_cast<std::size_t>(to.width) * to.height, {0, 0, 0})} {
  const Axis down = area_taps(from.height, to.height);
  for (int y = 0; y < to.height; ++y) {
    for (int t = down.begin[y]; t < down.begin[y + 1]; ++t) {
      const Tap tap = down.taps[static_cast<std::size_t>(t)];
      down_[static_cast<std::size_t>(tap.source)].push_back({y, tap.weight});
    }
  }
}

// One axis after the other, in linear light so that fine patterns keep their brightness.
// Each row is scaled across as it comes and added into the output rows it covers: each
// output pixel sums its source rows in their order, as if they had all been kept.
void RowScaler::take_row() {
  for (int x = 0; x < to_.width; ++x) {
    Linear sum{0, 0, 0};
    for (int t = across_.begin[x]; t < across_.begin[x + 1]; ++t) {
      const Tap tap = across_.taps[static_cast<std::size_t>(t)];
      const Linear& c = row_[static_cast<std::size_t>(tap.source)];
      sum = {sum.r + c.r * tap.weight, sum.g + c.g * tap.weight, sum.b + c.b * tap.weight};
    }
    wide_[static_cast<std::size_t>(x)] = sum;
  }
  for (const Tap& into : down_[static_cast<std::size_t>(rows_taken_)]) {
    Linear* out = &out_.pixels[static_cast<std::size_t>(into.source) * to_.width];
    for (int x = 0; x < to_.width; ++x) {
      const Linear& c = wide_[static_cast<std::size_t>(x)];
      out[x] = {out[x].r + c.r * into.weight, out[x].g + c.g * into.weight,
                out[x].b + c.b * into.weight};
    }
  }
  ++rows_taken_;
}

Size scaled_size(Size from, Size into) {
  const double scale = std::min(static_cast<double>(into.width) / from.width,
                                static_cast<double>(into.height) / from.height);
  return {std::clamp(static_cast<int>(std::lround(from.width * scale)), 1, into.width),
          std::clamp(static_cast<int>(std::lround(from.height * scale)), 1, into.height)};
}

Size fit_target(Size picture) {
  if (picture.width >= picture.height) {
    return {kLandscapeWidth, kLandscapeHeight};
  }
  return {kLandscapeHeight, kLandscapeWidth};
}

Size fit_target(const LinearImage& image) {
  return fit_target(Size{image.width, image.height});
}

LinearImage fit(const LinearImage& image, int width, int height) {
  const Size from{image.width, image.height};
  RowScaler scaler(from, scaled_size(from, {width, height}));
  for (int y = 0; y < image.height; ++y) {
    std::copy_n(&image.pixels[static_cast<std::size_t>(y) * image.width], image.width,
                scaler.next_row());
    scaler.take_row();
  }
  return place(scaler.finish(), {width, height}, Gravity::kCenter, {1, 1, 1});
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

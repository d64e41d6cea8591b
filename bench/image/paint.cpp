// The painter: sampling, sRGB, noise and the shapes the pictures are made of.
#include "bench/image/paint.h"

#include <algorithm>
#include <cmath>

#include "bench/image/srgb.h"

namespace benchpaint {
namespace {

// Turns a function from points to colours into rows of 8-bit sRGB bytes, and supplies what such
// functions are built from: colour mixing, noise, text and shape tests. render calls the painter
// at a grid of points in each pixel, averages the colours in linear light and encodes the mean
// afterwards. Noise and grain come from hashing coordinates with a seed, so no generator state is
// kept and a pixel's value does not depend on the order of drawing.
std::uint8_t to_srgb8(float linear, float offset) {
  const float v = epdbench::linear_to_srgb(std::clamp(linear, 0.0f, 1.0f));
  // The offset counts in output levels and is added after the sRGB curve. The clamp catches what
  // it pushes past the ends: 254 with an offset of 3 becomes 255.
  return static_cast<std::uint8_t>(std::clamp(std::lround(v * 255 + offset), 0L, 255L));
}

// Unsigned products wrap modulo 2^32, and the casts let negative coordinates wrap as well, so
// points left of or above zero are valid input.
std::uint32_t hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                    static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

// A grain value with a standard deviation of about one: the sum of four uniform numbers.
float grain_at(int x, int y) {
  float sum = 0;
  for (std::uint32_t k = 0; k < 4; ++k) {
    sum += hash01(x, y, 101 + k);
  }
  // Four uniform numbers have a mean of 2 and a variance of 4/12 = 1/3, so this centres the sum on
  // 0 and scales its deviation to 1.
  return (sum - 2) * std::sqrt(3.0f);
}

}  // namespace

Colour srgb(int r, int g, int b) {
  using epdbench::srgb_to_linear;
  return {srgb_to_linear(r / 255.0f), srgb_to_linear(g / 255.0f), srgb_to_linear(b / 255.0f)};
}

Colour mix(Colour from, Colour to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t};
}

Colour scale(Colour c, float k) {
  return {c.r * k, c.g * k, c.b * k};
}

// The edges must differ, but may come in falling order, which reverses the ramp: edges 1 and 0
// with x = 0.25 give t = 0.75.
float smoothstep(float edge0, float edge1, float x) {
  const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

float hash01(int x, int y, std::uint32_t seed) {
  // A float holds 24 bits exactly, so the largest result, 16777215 / 16777216, stays below 1;
  // converting all 32 bits could round up to 1.
  return static_cast<float>(hash(x, y, seed) >> 8) / static_cast<float>(1u << 24);
}

float noise(float x, float y, std::uint32_t seed) {
  // A plain cast would round -0.5 to cell 0; floor puts it in cell -1 with a fraction of 0.5.
  const float fx = std::floor(x);
  const float fy = std::floor(y);
  const int ix = static_cast<int>(fx);
  const int iy = static_cast<int>(fy);
  const float tx = smoothstep(0, 1, x - fx);
  const float ty = smoothstep(0, 1, y - fy);
  const float top = hash01(ix, iy, seed) + (hash01(ix + 1, iy, seed) - hash01(ix, iy, seed)) * tx;
  const float bottom =
      hash01(ix, iy + 1, seed) + (hash01(ix + 1, iy + 1, seed) - hash01(ix, iy + 1, seed)) * tx;
  return top + (bottom - top) * ty;
}

float fractal_noise(float x, float y, int octaves, std::uint32_t seed) {
  float sum = 0;
  float weight = 0.5f;
  float total = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += weight * noise(x, y, seed + static_cast<std::uint32_t>(i));
    total += weight;
    // At exactly 2 the grid lines of the coarser layers would fall on those of the finer ones.
    x *= 2.03f;
    y *= 2.03f;
    weight *= 0.5f;
  }
  // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875, and dividing by that restores the full range.
  // At least one octave is needed.
  return sum / total;
}

std::vector<std::uint8_t> render(int width, int height, int samples, const Painter& paint,
                                 float grain) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  const float step = 1.0f / static_cast<float>(samples);
  const float count = static_cast<float>(samples * samples);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      Colour sum{0, 0, 0};
      for (int sy = 0; sy < samples; ++sy) {
        for (int sx = 0; sx < samples; ++sx) {
          const Colour c = paint(x + (sx + 0.5f) * step, y + (sy + 0.5f) * step);
          sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
      }
      // One value serves all three channels, so the grain is grey rather than coloured.
      const float offset = grain * grain_at(x, y);
      rgb.push_back(to_srgb8(sum.r / count, offset));
      rgb.push_back(to_srgb8(sum.g / count, offset));
      rgb.push_back(to_srgb8(sum.b / count, offset));
    }
  }
  return rgb;
}

bool text_covers(const FontRecord& font, const std::string& text, float left, float top, float size,
                 float x, float y) {
  const float gx = (x - left) / size;
  const float gy = (y - top) / size;
  if (gx < 0 || gy < 0 || gy >= font.height) {
    return false;
  }
  const auto index = static_cast<std::size_t>(gx / font.width);
  if (index >= text.size() || text[index] < 32 || text[index] > 126) {
    return false;
  }
  // With a font 8 wide, gx = 19.6 falls in character 2, column 19 - 16 = 3.
  const int column = static_cast<int>(gx) - static_cast<int>(index) * font.width;
  const int row = static_cast<int>(gy);
  const int row_bytes = (font.width + 7) / 8;
  const std::uint8_t* glyph = font.table + (text[index] - 32) * font.height * row_bytes;
  // Rows are padded to whole bytes with the leftmost pixel in the high bit: in a font 12 wide,
  // column 9 is bit 0x40 of the row's second byte.
  return (glyph[row * row_bytes + column / 8] & (0x80 >> (column % 8))) != 0;
}

float text_width(const FontRecord& font, const std::string& text, float size) {
  return static_cast<float>(text.size()) * font.width * size;
}

bool in_rect(float x, float y, float left, float top, float right, float bottom) {
  return x >= left && x < right && y >= top && y < bottom;
}

bool in_rounded_rect(float x, float y, float left, float top, float right, float bottom,
                     float radius) {
  if (!in_rect(x, y, left, top, right, bottom)) {
    return false;
  }
  // The nearest point of the rectangle shrunk by the radius; only in the corners can it be further
  // away than the radius. The radius must not exceed half the shorter side, or the clamp's bounds
  // cross.
  const float cx = std::clamp(x, left + radius, right - radius);
  const float cy = std::clamp(y, top + radius, bottom - radius);
  return in_disc(x, y, cx, cy, radius);
}

bool in_disc(float x, float y, float cx, float cy, float radius) {
  return (x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius;
}

}  // namespace benchpaint

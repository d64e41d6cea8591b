// The photograph-like landscape. Shapes are laid out on a frame one unit high, centred
// across, so that every size shows the same scene.
#include <algorithm>
#include <cmath>

#include "bench/image/pictures.h"

namespace benchpaint {
namespace {

// Colours a landscape one point at a time: scene turns a pixel into frame coordinates, landscape
// picks what stands there, and a vignette darkens the result away from the middle. The picking
// runs from front to back and stops at the first hit, so the barn, tree, path and flowers hide the
// hills, which hide the mountains and then the sky. The lake takes its colour from sky, so a
// change there shows in the water too. Heights grow downwards, from 0 at the top to 1.
constexpr float kHorizon = 0.58f;

Colour sky(float x, float y) {
  Colour c =
      mix(srgb(38, 84, 160), srgb(192, 212, 230), std::pow(std::min(y / kHorizon, 1.0f), 1.4f));
  const float sun = (x - 0.55f) * (x - 0.55f) + (y - 0.22f) * (y - 0.22f);
  const Colour glow = srgb(255, 190, 110);
  c = mix(c, glow, 0.7f * std::exp(-sun / 0.015f));
  const float cloud = smoothstep(0.52f, 0.72f, fractal_noise(x * 3.0f + 7, y * 7.0f, 5, 11));
  const float shade = fractal_noise(x * 6.0f, y * 12.0f, 3, 23);
  const Colour cloud_colour = mix(srgb(246, 246, 250), srgb(140, 146, 160), shade);
  c = mix(c, cloud_colour, cloud * 0.9f * (1 - y / kHorizon));
  // Squared distances are compared, which spares a square root. The disc comes after the clouds so
  // that they never cover it.
  if (sun < 0.045f * 0.045f) {
    c = srgb(255, 247, 216);
  }
  return c;
}

float mountain_ridge(float x) {
  return 0.44f - 0.07f * (std::sin(x * 5 + 1) * 0.5f + 0.5f) -
         0.06f * fractal_noise(x * 6, 0.5f, 4, 31);
}

float hill_ridge(float x) {
  return 0.57f - 0.05f * std::sin(x * 2.3f + 0.4f) - 0.02f * fractal_noise(x * 4, 3.5f, 3, 37);
}

Colour mountains(float x, float y) {
  const float depth = (y - mountain_ridge(x)) / 0.2f;
  const Colour rock = mix(srgb(112, 124, 152), srgb(150, 162, 186), std::clamp(depth, 0.0f, 1.0f));
  return mix(rock, srgb(88, 96, 120), 0.3f * fractal_noise(x * 20, y * 20, 3, 41));
}

Colour meadow(float x, float y) {
  const float depth = std::clamp((y - hill_ridge(x)) / 0.45f, 0.0f, 1.0f);
  const Colour grass = mix(srgb(120, 160, 70), srgb(34, 78, 32), depth);
  const float texture = 0.8f + 0.4f * fractal_noise(x * 30, y * 60, 4, 43);
  return scale(grass, texture);
}

bool in_lake(float x, float y) {
  const float u = (x + 0.35f) / 0.5f;
  const float v = (y - 0.74f) / 0.08f;
  return u * u + v * v < 1;
}

Colour lake(float x, float y) {
  // The sky is read upside down: as y goes from 0.66 to 0.82 across the lake, the mirrored height
  // falls from 0.48 to 0.32. The ripple moves the scaled height by at most 0.04, so sky never gets
  // a negative one, which its pow could not take.
  const float mirrored = std::max(0.0f, 2 * 0.62f - y - 0.1f);
  const float ripple = 0.04f * std::sin(y * 420 + 6 * fractal_noise(x * 8, y * 30, 2, 47));
  return scale(sky(x, mirrored * 0.8f + ripple), 0.72f);
}

// The barn: red walls, the right side in shade, a grey roof, a dark door, white trim.
bool barn(float x, float y, Colour& c) {
  const float left = 0.32f, right = 0.54f, eaves = 0.56f, base = 0.70f;
  const float ridge_y = 0.47f, ridge_x = 0.40f;
  if (in_rect(x, y, left, eaves, right, base)) {
    c = x < ridge_x + 0.08f ? srgb(182, 32, 36) : srgb(122, 20, 26);
    if (in_rect(x, y, 0.37f, 0.62f, 0.41f, base)) {
      c = srgb(58, 22, 20);
    }
    if (in_rect(x, y, 0.445f, 0.59f, 0.475f, 0.62f)) {
      c = srgb(238, 234, 226);
    }
    return true;
  }
  // This grows from 0 at the ridge to 0.09 at the eaves, so the roof's left edge slopes from 0.40
  // out to 0.31 and its right edge from 0.54 to 0.567.
  const float half = (y - ridge_y) / (eaves - ridge_y) * 0.09f;
  if (y >= ridge_y && y < eaves && x >= ridge_x - half && x < right + half * 0.3f &&
      x < ridge_x + 0.16f + half) {
    c = x < ridge_x ? srgb(84, 76, 74) : srgb(62, 56, 56);
    return true;
  }
  return false;
}

bool tree(float x, float y, Colour& c) {
  // The trunk is tested before the crown, so it shows in front of the leaves.
  if (in_rect(x, y, -0.725f, 0.44f, -0.700f, 0.72f)) {
    c = srgb(82, 58, 38);
    return true;
  }
  const float wobble = 0.02f * fractal_noise(x * 25, y * 25, 3, 53);
  if (in_disc(x, y, -0.712f, 0.40f, 0.11f + wobble)) {
    c = scale(srgb(44, 92, 44), 0.7f + 0.6f * fractal_noise(x * 40, y * 40, 3, 59));
    return true;
  }
  return false;
}

bool path(float x, float y, Colour& c) {
  if (y < 0.70f) {
    return false;
  }
  // The path leaves the middle of the barn door at 0.39 and widens as it nears: at y = 1 it is
  // centred on 0.66 and reaches 0.048 to each side.
  const float centre = 0.39f + (y - 0.70f) * 0.9f;
  if (std::abs(x - centre) < 0.012f + (y - 0.70f) * 0.12f) {
    c = mix(srgb(200, 176, 128), srgb(160, 130, 90), fractal_noise(x * 50, y * 50, 2, 61));
    return true;
  }
  return false;
}

// Red flowers scattered over the near meadow, one in some cells of a grid.
bool flowers(float x, float y, Colour& c) {
  if (y < 0.84f || x > -0.2f) {
    return false;
  }
  const float cell = 0.025f;
  // The floor matters because x is negative here: -0.21 / 0.025 is -8.4, which belongs to cell -9,
  // while a bare cast would give -8.
  const int cx = static_cast<int>(std::floor(x / cell));
  const int cy = static_cast<int>(std::floor(y / cell));
  if (hash01(cx, cy, 67) > 0.45f) {
    return false;
  }
  const float fx = (cx + 0.25f + 0.5f * hash01(cx, cy, 71)) * cell;
  const float fy = (cy + 0.25f + 0.5f * hash01(cx, cy, 73)) * cell;
  if (in_disc(x, y, fx, fy, cell * 0.28f)) {
    c = srgb(214, 36, 48);
    return true;
  }
  return false;
}

Colour landscape(float x, float y) {
  Colour c{};
  if (barn(x, y, c) || tree(x, y, c) || path(x, y, c) || flowers(x, y, c)) {
    return c;
  }
  if (y >= hill_ridge(x)) {
    return in_lake(x, y) ? lake(x, y) : meadow(x, y);
  }
  if (y >= mountain_ridge(x)) {
    return mountains(x, y);
  }
  return sky(x, y);
}

}  // namespace

Painter scene(int width, int height) {
  const float unit = static_cast<float>(height);
  const float middle = static_cast<float>(width) / 2;
  return [=](float px, float py) {
    // Both axes are divided by the height, so shapes keep their proportions and a wider picture
    // only shows more at the sides. At 250 x 122 x spans about -1.02 to 1.02; a square picture
    // stops at -0.5 and leaves the tree out.
    const float x = (px - middle) / unit;
    const float y = py / unit;
    const float vignette = 1 - 0.22f * (x * x * 0.5f + (y - 0.5f) * (y - 0.5f));
    return scale(landscape(x, y), vignette);
  };
}

}  // namespace benchpaint

// The poster of large red areas, laid out on a 250 x 122 frame and scaled to the size asked.
#include <algorithm>
#include <cmath>

#include "bench/image/pictures.h"

namespace benchpaint {
namespace {

Colour red_block(float x, float y) {
  Colour c = mix(srgb(214, 24, 46), srgb(112, 10, 24), smoothstep(40, 122, y));
  const float band = std::abs((x - 20) - (y - 10) * 0.6f);
  return mix(c, srgb(236, 84, 96), 0.6f * (1 - smoothstep(2, 9, band)));
}

Colour disc(float x, float y) {
  const float r = std::sqrt((x - 168) * (x - 168) + (y - 52) * (y - 52)) / 44;
  return mix(srgb(252, 196, 204), srgb(206, 22, 48), smoothstep(0.05f, 1.0f, r));
}

bool text(float x, float y, Colour& c) {
  if (text_covers(Font24, "SALE", 14, 46, 1.3f, x, y)) {
    c = srgb(255, 255, 255);
    return true;
  }
  if (text_covers(Font16, "-50% all week", 118, 100, 0.75f, x, y)) {
    c = srgb(24, 24, 28);
    return true;
  }
  return false;
}

Colour poster_at(float x, float y) {
  Colour c = srgb(248, 244, 236);  // paper
  if (x < 104) {
    c = red_block(x, y);
  } else if (in_disc(x, y, 168, 52, 44)) {
    c = disc(x, y);
  } else if (in_rect(x, y, 108, 4, 128, 30)) {
    c = srgb(198, 40, 128);  // magenta
  } else if (in_rect(x, y, 214, 6, 246, 92)) {
    const float v = 170 - 100 * (y - 6) / 86;  // a grey ramp right beside the red
    c = srgb(static_cast<int>(v), static_cast<int>(v), static_cast<int>(v));
  } else if (in_rect(x, y, 108, 112, 250, 122)) {
    c = mix(srgb(246, 128, 30), srgb(200, 16, 46), (x - 108) / 142);  // orange into red
  }
  if (in_rect(x, y, 104, 0, 105.5f, 122)) {
    c = srgb(20, 20, 20);  // a black rule between the block and the paper
  }
  text(x, y, c);
  return c;
}

}  // namespace

Painter poster(int width, int height) {
  const float sx = 250.0f / static_cast<float>(width);
  const float sy = 122.0f / static_cast<float>(height);
  return [=](float x, float y) { return poster_at(x * sx, y * sy); };
}

}  // namespace benchpaint

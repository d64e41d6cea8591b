// The screenshot-like window, laid out on a 250 x 122 frame and scaled to the size asked.
#include "bench/image/pictures.h"

namespace benchpaint {
namespace {

// Paints a mock window in layers: window takes a point's colour from the desktop, the window's
// parts and the rules, later ones overwriting earlier ones, and label then puts the text on top.
// Before that, screen maps pixels of any size onto the fixed frame, so the positions here are in
// frame units. A Label only refers to its font and text, which must outlive it.
struct Label {
  const FontRecord& font;
  const char* text;
  float left, top, size;
  Colour colour;
};

// Text over the window, last drawn on top.
bool label(float x, float y, Colour& c) {
  const Label labels[] = {
      {Font12, "Station 4 - Weather", 18, 3, 0.9f, srgb(240, 242, 246)},
      {Font8, "Today", 8, 24, 1.0f, srgb(255, 255, 255)},
      {Font8, "Week", 8, 38, 1.0f, srgb(80, 84, 92)},
      {Font8, "Radar", 8, 50, 1.0f, srgb(80, 84, 92)},
      {Font8, "Alerts", 8, 62, 1.0f, srgb(80, 84, 92)},
      {Font8, "Setup", 8, 74, 1.0f, srgb(80, 84, 92)},
      {Font24, "21.5 C", 58, 22, 1.05f, srgb(20, 20, 24)},
      {Font12, "Feels like 19.8", 60, 49, 0.85f, srgb(96, 100, 108)},
      {Font8, "Wind 14 km/h NW  Rain 2 mm", 60, 63, 0.95f, srgb(40, 44, 52)},
      {Font8, "Humidity 64%  Pressure 1012", 60, 73, 0.95f, srgb(40, 44, 52)},
      {Font12, "Storm warning from 18:00", 62, 86, 0.78f, srgb(196, 28, 36)},
      {Font8, "OK", 219, 108, 1.0f, srgb(255, 255, 255)},
  };
  for (const Label& l : labels) {
    if (text_covers(l.font, l.text, l.left, l.top, l.size, x, y)) {
      c = l.colour;
      return true;
    }
  }
  return false;
}

Colour window(float x, float y) {
  Colour c = srgb(214, 218, 226);  // the desktop
  // Points outside the window return before the text is reached, so a label running past the edge
  // is cut off there.
  if (!in_rounded_rect(x, y, 2, 1, 248, 121, 4)) {
    return c;
  }
  c = srgb(255, 255, 255);
  if (y < 17) {
    c = mix(srgb(58, 70, 96), srgb(40, 48, 68), y / 17);  // the title bar
    if (in_disc(x, y, 238, 9, 5)) {
      c = srgb(224, 62, 58);
    }
    if (in_disc(x, y, 225, 9, 5)) {
      c = srgb(120, 128, 140);
    }
  } else if (x < 50) {
    c = srgb(242, 243, 245);  // the sidebar
    if (in_rect(x, y, 2, 21, 50, 34)) {
      c = srgb(46, 112, 214);
    }
  } else if (in_rounded_rect(x, y, 56, 83, 242, 100, 3)) {
    c = srgb(255, 232, 232);  // the warning
  } else if (in_rect(x, y, 60, 108, 200, 114)) {
    // The bar is 140 units long and 62% full, so the green ends at 146.8.
    c = x < 60 + 140 * 0.62f ? srgb(66, 150, 82) : srgb(226, 228, 232);  // the progress bar
  } else if (in_rounded_rect(x, y, 212, 104, 242, 118, 3)) {
    c = srgb(46, 112, 214);  // the button
  }
  if (in_rect(x, y, 50, 17, 51, 121) || in_rect(x, y, 56, 59, 242, 60)) {
    c = srgb(200, 204, 212);  // rules
  }
  // The result can be ignored because label leaves c alone where no text covers the point.
  label(x, y, c);
  return c;
}

}  // namespace

Painter screen(int width, int height) {
  // Each axis has its own factor: at 500 x 244 both are 0.5, and pixel (400, 100) reads the frame
  // at (200, 50). Other proportions stretch the window.
  const float sx = 250.0f / static_cast<float>(width);
  const float sy = 122.0f / static_cast<float>(height);
  return [=](float x, float y) { return window(x * sx, y * sy); };
}

}  // namespace benchpaint

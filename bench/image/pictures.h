// The benchmark's three kinds of picture, each drawn at any size.
#pragma once

#include "bench/image/paint.h"

namespace benchpaint {

// A photograph-like landscape: a sky fading to the horizon with a low sun and clouds, hazy
// mountains, a lake, green hills with a red barn, a tree and flowers.
Painter scene(int width, int height);
// A screenshot-like window: a title bar, a sidebar, text in several sizes, buttons, a red
// warning and a progress bar, on a grey desktop.
Painter screen(int width, int height);
// A poster of large red areas: flat and shaded red, a pink-to-red disc, orange and magenta
// beside it, a grey ramp beside the red, and text on red and on paper.
Painter poster(int width, int height);

}  // namespace benchpaint

// The filled shapes that the drawing library is timed on against its peers: one list of
// random rectangles and discs on the landscape canvas, the same for every library, and what
// each library must do to fill them.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace epdbench {

// Pixels x0..x1, y0..y1 of the landscape canvas, both ends included.
struct Box {
  int x0, y0, x1, y1;
};

// The disc of radius r around the pixel (cx, cy).
struct Disc {
  int cx, cy, r;
};

struct FilledShapes {
  std::vector<Box> boxes;
  std::vector<Disc> discs;
};

// The same list on every run: boxes of any size and discs of radii 2 to 40 anywhere on the
// 250 x 122 canvas, the discs running off its edges now and then.
FilledShapes random_filled_shapes(int count);

// A drawing library that fills a list of shapes on a one-bit canvas of 250 x 122 of its
// own, holding the shapes in its own form, made once, outside the timing.
class Filler {
 public:
  virtual ~Filler() = default;
  // Fills every box, or every disc, once, over what the canvas already holds.
  virtual void fill_boxes() = 0;
  virtual void fill_discs() = 0;
};

// The drawing library itself, on the demo's canvas.
std::unique_ptr<Filler> our_filler(const FilledShapes& shapes);
// Pillow's ImageDraw on an image of mode "1", in an interpreter embedded in this process;
// cairo's image surface of format A1, antialiasing off. Each is null when its library was
// not found at configure time or does not load, with the reason in `why_not`.
std::unique_ptr<Filler> pillow_filler(const FilledShapes& shapes, std::string& why_not);
std::unique_ptr<Filler> cairo_filler(const FilledShapes& shapes, std::string& why_not);

}  // namespace epdbench

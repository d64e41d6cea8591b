/*
 * Builds a repeatable list of random boxes and discs, and fills it with the drawing library
 * through the Filler interface. The filler sets up the shared canvas planes once, and both fills
 * then draw over them without clearing.
 */
#include "bench/gui/filled_shapes.h"

#include <algorithm>
#include <random>

#include "gui/epd_gui.h"

namespace epdbench {

FilledShapes random_filled_shapes(int count) {
  // The fixed seed and plain modulo keep the list the same everywhere; a standard distribution may
  // give other numbers in another library.
  std::mt19937 random(213);
  const auto any = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  FilledShapes shapes;
  for (int i = 0; i < count; ++i) {
    const int xa = any(EPD_LANDSCAPE_WIDTH);
    const int xb = any(EPD_LANDSCAPE_WIDTH);
    const int ya = any(EPD_LANDSCAPE_HEIGHT);
    const int yb = any(EPD_LANDSCAPE_HEIGHT);
    shapes.boxes.push_back(
        {std::min(xa, xb), std::min(ya, yb), std::max(xa, xb), std::max(ya, yb)});
    shapes.discs.push_back({any(EPD_LANDSCAPE_WIDTH), any(EPD_LANDSCAPE_HEIGHT), 2 + any(39)});
  }
  return shapes;
}

namespace {

class OurFiller final : public Filler {
 public:
  explicit OurFiller(const FilledShapes& shapes) : shapes_(shapes) {
    Image_Init(BWimage, EPD_WIDTH, EPD_HEIGHT, 270, 255);
    Image_Init(RWimage, EPD_WIDTH, EPD_HEIGHT, 270, 255);
    Gui_Clear(0xFF);
  }
  // Shapes count positions from 1, and a filled rectangle leaves out its last row.
  void fill_boxes() override {
    for (const Box& b : shapes_.boxes) {
      // Rows 10 to 20 go in as 11 and 22: the fill stops short of 22, at 21, which is row 20
      // counted from 0.
      Gui_Draw_Rectangle(static_cast<uint16_t>(b.x0 + 1), static_cast<uint16_t>(b.y0 + 1),
                         static_cast<uint16_t>(b.x1 + 1), static_cast<uint16_t>(b.y1 + 2),
                         GUI_BLACK, GUI_FILLED, 1);
    }
  }
  void fill_discs() override {
    for (const Disc& d : shapes_.discs) {
      Gui_Draw_Circle(static_cast<uint16_t>(d.cx + 1), static_cast<uint16_t>(d.cy + 1),
                      static_cast<uint16_t>(d.r), GUI_BLACK, GUI_FILLED, 1);
    }
  }

 private:
  // Held by reference, so the list must outlive the filler.
  const FilledShapes& shapes_;
};

}  // namespace

std::unique_ptr<Filler> our_filler(const FilledShapes& shapes) {
  return std::make_unique<OurFiller>(shapes);
}

}  // namespace epdbench
